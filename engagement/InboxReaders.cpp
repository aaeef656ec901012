/*
 * Applies loaded inbox messages to the game: on a successful load a reader takes the messages of
 * its own type, settles on one and writes its data into shared holders such as SpecialsData,
 * DonationsData, AdData or CoinStorePopup. Rare sets, donations and brand campaigns are also saved
 * in the device profile, and their constructors read that record back, so an offer that still runs
 * needs no inbox. When a live rare set or donation expires, its callback chooses again from the
 * list of the last load. A failed load leaves everything as it was.
 */
#include "engagement/InboxReaders.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <string>

#include "backend/BackendHooks.h"
#include "backend/PayloadDownloader.h"
#include "backend/Zentro.h"
#include "core/app/Managers.h"
#include "engagement/AdData.h"
#include "engagement/BrandIntegrationManager.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/StaticRegistry.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "store/CoinStorePopup.h"
#include "store/DonationsData.h"
#include "store/SpecialsData.h"
#include "ui/popups/PopupConfigManager.h"

namespace {
using LocalId = PlayerProfile::LocalId;

// No data, no such key and a value that is not text all give nullopt, so callers can treat them
// alike with value_or.
std::optional<std::string> dataText(const OmbrelMessage& m, const char* key) {
    const hf::Variant* v = m.Data ? m.Data->find(key) : nullptr;
    const std::string* text = v ? v->getString() : nullptr;
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

// A whole number from a stored or received value; fractions rounded.
std::optional<std::int64_t> wholeNumber(const hf::Variant* v) {
    if (!v) return std::nullopt;
    if (const auto i = v->getInt()) return *i;
    // Rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3; NaN and infinity are refused
    // because llround has no defined result for them.
    if (const auto d = v->getNumber(); d && std::isfinite(*d)) return std::llround(*d);
    return std::nullopt;
}

std::int32_t int32Member(const hf::VariantDict& data, const char* key) {
    const std::optional<std::int64_t> n = wholeNumber(data.find(key));
    // Out of range counts as missing: 3000000000 gives 0 instead of wrapping to a negative number.
    if (!n || *n < INT32_MIN || *n > INT32_MAX) return 0;
    return std::int32_t(*n);
}

const hf::Variant* recordValue(const PlayerProfile::Dictionary& record, const char* key) {
    return record ? record->find(key) : nullptr;
}

std::string recordText(const PlayerProfile::Dictionary& record, const char* key) {
    const hf::Variant* v = recordValue(record, key);
    const std::string* text = v ? v->getString() : nullptr;
    return text ? *text : std::string();
}

// The messages of the list that end after now.
OmbrelMessageList notEnded(const OmbrelMessageList& list) {
    // Read once, so the whole list is judged against the same moment. A message ending exactly now
    // is dropped, which keeps an offer that has just run out from being chosen again.
    const std::int64_t now = engine::Clock::utcMillis();
    OmbrelMessageList out;
    for (const auto& m : list)
        if (m->ExpiryTimeSinceEpoch > now) out.push_back(m);
    return out;
}

// Updates the live offer in place when there is one; otherwise makes a new game object to carry
// the component. A new record is not active until the caller hands it to the holder.
template <class Offer>
Offer& offerRecord(Offer* active) {
    if (active) return *active;
    return engine::GameObject::create(Offer::kObjectName).template addComponent<Offer>();
}

// A payload the game may fetch: https (or loopback when allowed) with a CRC.
bool payloadAccepted(const std::string& url, std::uint32_t crc) {
    const std::string why = PayloadDownloader::Refusal(url, crc);
    if (why.empty()) return true;
    engine::Log::error("Error downloading payload: " + why);
    return false;
}
}  // namespace

// ---------------------------------------------------------------- rare sets

OmbrelMessageRareSets::OmbrelMessageRareSets(Zentro* client) : OmbrelMessageReader(client) {
    CheckLocalExpiration();
}

RareSetData* OmbrelMessageRareSets::GetActiveRareSet() const {
    return SpecialsData::Instance().ActiveRareSet();
}

// Three ways out: no stored record does nothing, a record still running becomes the live set
// without a query, and an ended one or one without a readable end asks the inbox again.
void OmbrelMessageRareSets::CheckLocalExpiration() {
    const PlayerProfile::Dictionary record = PlayerProfile::GetLocalDictionary(LocalId::RareWeaponSetActive);
    if (!record) return;
    const std::optional<std::int64_t> end = wholeNumber(recordValue(record, rareset::kRecordExpiry));
    if (end && engine::Clock::utcMillis() <= *end) {
        SpecialsData& sets = SpecialsData::Instance();
        RareSetData& live = offerRecord<RareSetData>(sets.ActiveRareSet());
        live.expiryMillis = *end;
        live.SetId = recordText(record, rareset::kRecordId);
        const hf::Variant* promo = recordValue(record, rareset::kRecordPromo);
        live.isPromo = promo && promo->getBool().value_or(false);
        sets.SplashScreenOverride = recordText(record, rareset::kRecordSplash);
        engine::Log::info("Loading Offline Rareset info.");
        // A restored set ends on time too.
        live.SetOnExpiredCallback([this, life = std::weak_ptr<const void>(Lifetime())] {
            // The record lives on a game object that may outlast this reader, so the weak lifetime
            // is tested before this is used.
            if (!life.expired()) OnCurrentSetExpired();
        });
        sets.ActiveRareSet(&live);
        return;
    }
    engine::Log::info("Refresh Rare set Message.");
    QueryMessages();
}

void OmbrelMessageRareSets::OnMessageRecived(bool successful, CompleteCallback) {
    if (!successful) return;
    // Kept after the load because OnCurrentSetExpired picks the follow-up set from it.
    m_rareSetMessages = GetAllByType(kType);
    if (const auto chosen = ChooseLastHighest(m_rareSetMessages, MaxMessageVersion())) {
        SetActiveData(chosen);
        // Runs after SetActiveData so the challenge setup finds the new set already applied.
        if (DailyChallengeManager* dc = hf::core::manager<DailyChallengeManager>())
            dc->SetupCurrentChallenge();
    } else {
        // A successful load that offers no usable set ends the live one; a failed load does not
        // get here.
        SpecialsData::Instance().ActiveRareSet(nullptr);
    }
}

void OmbrelMessageRareSets::SetActiveData(const std::shared_ptr<OmbrelMessage>& message) {
    if (!message) return;
    SpecialsData& sets = SpecialsData::Instance();
    RareSetData& record = offerRecord<RareSetData>(sets.ActiveRareSet());
    if (!message->Data) return;
    const std::string id = dataText(*message, "rare_set_id").value_or("");
    std::string promoText = dataText(*message, "isPromo").value_or("");
    // The unsigned char parameter matters: tolower is undefined for a negative char, which a byte
    // above 127 can be.
    std::transform(promoText.begin(), promoText.end(), promoText.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const std::string splash = dataText(*message, "splash_screen_override").value_or("");
    // The flag arrives as text, and a search is enough: "True" and " TRUE " are promos, "1" and an
    // empty text are not.
    const bool promo = promoText.find("true") != std::string::npos;
    engine::Log::info("RareSetID: " + id);
    record.isPromo = promo;
    record.SetId = id;
    record.expiryMillis = message->ExpiryTimeSinceEpoch;
    sets.SplashScreenOverride = splash;
    // Past this point the id is known to SpecialsData; only such a set is saved for the next
    // start.
    if (!sets.ContainsSet(id)) return;
    record.SetOnExpiredCallback([this, life = std::weak_ptr<const void>(Lifetime())] {
        if (!life.expired()) OnCurrentSetExpired();
    });
    // The keys and value types here must match what CheckLocalExpiration reads, or the set will
    // not come back at the next start.
    auto stored = std::make_shared<ProfileDictionary>();
    stored->set(rareset::kRecordId, id);
    stored->set(rareset::kRecordExpiry, message->ExpiryTimeSinceEpoch);
    stored->set(rareset::kRecordPromo, promo);
    stored->set(rareset::kRecordSplash, splash);
    PlayerProfile::SetLocalDictionary(LocalId::RareWeaponSetActive, std::move(stored));
    PlayerProfile::SaveToDevice();
    sets.ActiveRareSet(&record);
}

// Called by the live record's expiry callback. The list is the one from the last successful load,
// so a set restored from the device with no load since has no successor and the active set is
// cleared.
void OmbrelMessageRareSets::OnCurrentSetExpired() {
    const RareSetData* active = GetActiveRareSet();
    engine::Log::info("[OmbrelMessageRareSets] CurrentSetExpired setId:" +
                      (active ? active->SetId : std::string()) + ", checking next rare set");
    if (const auto next = ChooseLastHighest(notEnded(m_rareSetMessages), MaxMessageVersion()))
        SetActiveData(next);
    else
        SpecialsData::Instance().ActiveRareSet(nullptr);
}

// ---------------------------------------------------------------- ad data

void OmbrelMessageAdData::OnMessageRecived(bool successful, CompleteCallback) {
    if (!successful) return;
    m_adDataMessages = GetAllByType(kType);
    if (const auto chosen = GetActiveAdData()) SetActiveData(chosen);
}

std::shared_ptr<OmbrelMessage> OmbrelMessageAdData::GetActiveAdData() const {
    return ChooseFirstHighest(m_adDataMessages, MaxMessageVersion());
}

void OmbrelMessageAdData::SetActiveData(const std::shared_ptr<OmbrelMessage>& message) {
    // A message without data carries no settings.
    if (!message || !message->Data) return;
    const hf::VariantDict& d = *message->Data;
    AdData& ads = AdData::Get();
    // Each setting is overwritten, present or not: a message carrying only a watchVideoReward of
    // 50 sets the other seven to 0.
    ads.numMissionsBeforeBannerAds = int32Member(d, "missions_before_banner_ads");
    ads.numMissionsBeforeInterstitials = int32Member(d, "missions_before_Interstitials");
    ads.timeBetweenInterstitials = int32Member(d, "time_between_interstitials");
    ads.gamesBetweenInterstitials = int32Member(d, "games_between_interstitials");
    ads.watchVideoReward = int32Member(d, "watchVideoReward");
    ads.watchVideoPerkReward = int32Member(d, "watchVideoPerkReward");
    ads.runVideoRewardMultiplier = int32Member(d, "runVideoRewardMultiplier");
    ads.IVIMultiplierStartLevel = int32Member(d, "IVIMultiplierStartLevel");
}

// ---------------------------------------------------------------- brand campaign

namespace {
// The defaults stand in for missing fields; an expiry of 0 lies in the past, so such a record
// counts as ended.
struct StoredCampaign {
    std::int64_t expiry = 0;
    std::string url;
    std::int32_t version = 0;
    std::uint32_t crc = 0;
};
std::optional<StoredCampaign> storedCampaign() {
    const PlayerProfile::Dictionary record =
        PlayerProfile::GetLocalDictionary(LocalId::BRAND_INTEGRATION_INFO);
    if (!record) return std::nullopt;
    StoredCampaign c;
    c.expiry = wholeNumber(recordValue(record, "expiry_time")).value_or(0);
    c.url = recordText(record, "url");
    c.version = std::int32_t(wholeNumber(recordValue(record, "version")).value_or(0));
    // A number read back from the stored text keeps its low 32 bits, so the check survives a restart.
    c.crc = std::uint32_t(std::uint64_t(wholeNumber(recordValue(record, "crc")).value_or(0)));
    return c;
}
// Shared by the offline restore and a fresh message, so both pass the same URL and CRC check.
// Without a brand manager nothing is fetched.
void downloadCampaign(const std::string& url, std::int32_t version, std::uint32_t crc) {
    if (!payloadAccepted(url, crc)) return;
    if (BrandIntegrationManager* brand = BrandIntegrationManager::Instance())
        brand->DownloadPayload(url, version, crc);
}
}  // namespace

OmbrelMessageBrandIntegration::OmbrelMessageBrandIntegration(Zentro* client) : OmbrelMessageReader(client) {
    // The profile keeps the bundle's address, not the bundle, so a campaign that still runs has to
    // request it again at each start.
    if (!CheckLocalExpiration()) UseOfflineData();
}

bool OmbrelMessageBrandIntegration::CheckLocalExpiration() {
    const std::optional<StoredCampaign> stored = storedCampaign();
    if (!stored) return true;
    // The end itself still counts as running: with an expiry of 1000, time 1000 returns false and
    // 1001 queries.
    if (engine::Clock::utcMillis() <= stored->expiry) return false;
    engine::Log::info("Refresh Brand integration Message.");
    QueryMessages();
    return true;
}

void OmbrelMessageBrandIntegration::UseOfflineData() {
    const std::optional<StoredCampaign> stored = storedCampaign();
    // OnMessageRecived writes this number beside the campaign; a profile with a lower one, such as
    // 0 against the current 1, is not restored.
    if (!stored || PlayerProfile::GetLocalInt(LocalId::BRAND_INTEGRATION_VERSION) < brandIntegrationVersion)
        return;
    downloadCampaign(stored->url, stored->version, stored->crc);
}

std::shared_ptr<OmbrelMessage> OmbrelMessageBrandIntegration::GetActiveBrandIntegration(
    const OmbrelMessageList& list) const {
    return ChooseLastHighest(list, MaxMessageVersion());
}

void OmbrelMessageBrandIntegration::OnMessageRecived(bool successful, CompleteCallback) {
    if (!successful) return;
    const OmbrelMessageList list = GetAllByType(kType);
    if (list.empty()) return;
    const auto chosen = GetActiveBrandIntegration(list);
    // Nothing chosen, or a campaign without a bundle: nothing to fetch.
    if (!chosen || !chosen->PayloadDescription) return;
    // Set before StoreToLocalData, which reads the payload from this member.
    brandIntegrationMsg = chosen;
    const Tavlin::Ombrel::PayloadDescription& payload = *chosen->PayloadDescription;
    // A campaign counts as new only when both version and URL differ. With version 4 stored, a
    // payload of version 5 at the same URL is left alone, and so is version 4 at another URL.
    if (const auto stored = storedCampaign();
        stored && (stored->version == payload.Version || stored->url == payload.URL))
        return;
    StoreToLocalData();
    if (BrandIntegrationManager* brand = BrandIntegrationManager::Instance()) brand->UnloadOldBundle();
    downloadCampaign(payload.URL, payload.Version, payload.CRC);
    PlayerProfile::SetLocalInt(LocalId::BRAND_INTEGRATION_VERSION, brandIntegrationVersion);
    // A second save is needed: the one in StoreToLocalData ran before the version number was set.
    PlayerProfile::SaveToDevice();
}

void OmbrelMessageBrandIntegration::StoreToLocalData() {
    if (!brandIntegrationMsg || !brandIntegrationMsg->PayloadDescription) return;
    const Tavlin::Ombrel::PayloadDescription& payload = *brandIntegrationMsg->PayloadDescription;
    auto record = std::make_shared<ProfileDictionary>();
    record->set("expiry_time", brandIntegrationMsg->ExpiryTimeSinceEpoch);
    record->set("url", payload.URL);
    record->set("version", payload.Version);
    // Widened because a CRC can use all 32 bits: 4294967295 would turn into -1 as a signed 32-bit
    // number.
    record->set("crc", std::int64_t(payload.CRC));
    PlayerProfile::SetLocalDictionary(LocalId::BRAND_INTEGRATION_INFO, std::move(record));
    PlayerProfile::SaveToDevice();
}

// ---------------------------------------------------------------- analytics

void OmbrelMessageAnalytics::OnMessageRecived(bool successful, CompleteCallback) {
    if (!successful) return;
    // Each successful load replaces the list, even with an empty one, so GetActiveAnalytics
    // chooses from the newest inbox.
    m_analyticsDataMessages = GetAllByType(kType);
    SetActiveData(GetActiveAnalytics());
}

std::shared_ptr<OmbrelMessage> OmbrelMessageAnalytics::GetActiveAnalytics() const {
    return ChooseFirstHighest(m_analyticsDataMessages, MaxMessageVersion());
}

// ---------------------------------------------------------------- popup rules

void OmbrelMessagePopups::OnMessageRecived(bool successful, CompleteCallback) {
    if (!successful) return;
    m_popupsDataMessages = GetAllByType(kType);
    SetActiveData(GetActivePopups());
}

std::shared_ptr<OmbrelMessage> OmbrelMessagePopups::GetActivePopups() const {
    return ChooseFirstHighest(m_popupsDataMessages, MaxMessageVersion());
}

void OmbrelMessagePopups::SetActiveData(const std::shared_ptr<OmbrelMessage>& message) {
    if (!message || !message->Data) return;
    const std::optional<std::string> name = dataText(*message, "popup_name");
    // Rules are filed under the popup's name, so a message without one has nowhere to go.
    if (!name) return;
    if (PopupConfigManager* rules = PopupConfigManager::ForAppRoot())
        rules->SetValues(*name, hf::Variant(*message->Data));
}

// ---------------------------------------------------------------- coin-store sale

void OmbrelMessageCoinStoreSale::OnMessageRecived(bool successful, CompleteCallback) {
    if (!successful) return;
    const OmbrelMessageList list = GetAllByType(kType);
    // A load without a sale message does not end a running sale; here only the static reset below
    // clears it.
    if (list.empty()) return;
    // Takes the first message as it stands, with no choice by version as in the other readers.
    saleMsg = list.front();
    // The banner is optional. The callback writes to a static and captures nothing, so it needs no
    // lifetime check if the texture arrives late.
    if (const auto& payload = saleMsg->PayloadDescription) {
        if (PayloadDownloader* downloader = PayloadDownloader::Instance())
            downloader->DownloadPayload<engine::Texture>(
                payload->URL, payload->Version, payload->CRC,
                AssetInfo{kSaleTitleAsset, PayloadAssetType::Texture},
                [](engine::TextureRef texture) { CoinStorePopup::saleTexture = std::move(texture); });
        else
            engine::Log::warning("OmbrelMessageCoinStoreSale: no payload downloader; the sale has no banner");
    }
    CoinStorePopup::IsOnSpecial = true;
}

// ---------------------------------------------------------------- donation

OmbrelMessageDonation::OmbrelMessageDonation(Zentro* client) : OmbrelMessageReader(client) {
    CheckLocalExpiration();
}

DonationData* OmbrelMessageDonation::GetActiveDonation() const {
    return DonationsData::Instance().ActiveDonation();
}

// Same three outcomes as for rare sets; just the expiry and id are stored, so nothing else is
// restored.
void OmbrelMessageDonation::CheckLocalExpiration() {
    const PlayerProfile::Dictionary record = PlayerProfile::GetLocalDictionary(LocalId::DonationActive);
    if (!record) return;
    const std::optional<std::int64_t> end = wholeNumber(recordValue(record, donation::kRecordExpiry));
    if (end && engine::Clock::utcMillis() <= *end) {
        DonationsData& campaigns = DonationsData::Instance();
        DonationData& live = offerRecord<DonationData>(campaigns.ActiveDonation());
        live.expiryMillis = *end;
        live.SetId = recordText(record, donation::kRecordId);
        engine::Log::info("Loading Offline Donation info.");
        live.SetOnExpiredCallback([this, life = std::weak_ptr<const void>(Lifetime())] {
            if (!life.expired()) OnCurrentSetExpired();
        });
        campaigns.ActiveDonation(&live);
        return;
    }
    engine::Log::info("Refresh Donation Message.");
    QueryMessages();
}

void OmbrelMessageDonation::OnMessageRecived(bool successful, CompleteCallback) {
    if (!successful) return;
    // The list is kept for the expiry, when another donation still running may take over.
    m_donationMessages = GetAllByType(kType);
    if (const auto chosen = ChooseLastHighest(m_donationMessages, MaxMessageVersion()))
        SetActiveData(chosen);
    else
        DonationsData::Instance().ActiveDonation(nullptr);
}

void OmbrelMessageDonation::SetActiveData(const std::shared_ptr<OmbrelMessage>& message) {
    if (!message) return;
    DonationsData& campaigns = DonationsData::Instance();
    DonationData& record = offerRecord<DonationData>(campaigns.ActiveDonation());
    if (!message->Data) return;
    const std::string id = dataText(*message, "donation_id").value_or("");
    record.SetId = id;
    record.expiryMillis = message->ExpiryTimeSinceEpoch;
    if (!campaigns.ContainsSet(id)) return;
    record.SetOnExpiredCallback([this, life = std::weak_ptr<const void>(Lifetime())] {
        if (!life.expired()) OnCurrentSetExpired();
    });
    // CheckLocalExpiration reads these two keys; a change here needs the same change there.
    auto stored = std::make_shared<ProfileDictionary>();
    stored->set(donation::kRecordId, id);
    stored->set(donation::kRecordExpiry, message->ExpiryTimeSinceEpoch);
    PlayerProfile::SetLocalDictionary(LocalId::DonationActive, std::move(stored));
    PlayerProfile::SaveToDevice();
    campaigns.ActiveDonation(&record);
}

void OmbrelMessageDonation::OnCurrentSetExpired() {
    const DonationData* active = GetActiveDonation();
    engine::Log::info("[OmbrelMessageDonation] CurrentDonationExpired setId:" +
                      (active ? active->SetId : std::string()) + ", checking for another donation");
    // Ended messages are filtered out first, or the donation that just ran out could win again.
    // With none left the active donation is cleared.
    if (const auto next = ChooseLastHighest(notEnded(m_donationMessages), MaxMessageVersion()))
        SetActiveData(next);
    else
        DonationsData::Instance().ActiveDonation(nullptr);
}

// ---------------------------------------------------------------- the set

namespace hf::engagement {
// Building the list already has effects: the rare-set, brand and donation constructors read the
// profile and may query the inbox or request a bundle.
std::vector<std::shared_ptr<OmbrelMessageReader>> CreateMessageReaders(Zentro& client) {
    return {std::make_shared<OmbrelMessageCoinStoreSale>(&client),
            std::make_shared<OmbrelMessageRareSets>(&client),
            std::make_shared<OmbrelMessageAdData>(&client),
            std::make_shared<OmbrelMessageBrandIntegration>(&client),
            std::make_shared<OmbrelMessageAnalytics>(&client),
            std::make_shared<OmbrelMessagePopups>(&client),
            std::make_shared<OmbrelMessageDonation>(&client)};
}
}  // namespace hf::engagement

HF_INSTALL_HOOKS(inboxReaders) {
    // The backend reaches the readers through this hook and so needs no include of their types.
    hf::backend::hooks::createMessageReaders.install(&hf::engagement::CreateMessageReaders);
}

// The sale lasts for the run; a new engine (an app restart, a test) starts without it.
HF_STATIC_RESET(coinStoreSale) {
    CoinStorePopup::IsOnSpecial = false;
    CoinStorePopup::saleTexture.reset();
}
