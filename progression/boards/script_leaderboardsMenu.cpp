#include "progression/boards/script_leaderboardsMenu.h"

#include "backend/OmbrelLeaderboard.h"
#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/localisation/StringExtensions.h"
#include "core/localisation/StringTable.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/AdManager.h"
#include "engagement/FacebookPlugin.h"
#include "engagement/InterstitialManager.h"
#include "engagement/script_orvekExtras.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/ScreenPlacement.h"
#include "progression/boards/LeaderboardManager.h"
#include "run/input/ControllerInputManager.h"
#include "ui/popups/script_popupManager.h"
#include "ui/script_menuTransition.h"
#include "ui/script_uiCamera.h"

namespace {
bool online() {
    return engine::AppInfo::current().internetReachability != engine::NetworkReachability::NotReachable;
}

SocialLeaderBoards* boardRows() {
    SocialManager* social = SocialManager::Instance();
    return social ? &social->leaderboards : nullptr;
}

template <typename T>
T* componentAt(const engine::GameObject* parent, int i) {
    engine::Transform* t = parent && i >= 0 ? parent->transform().child(std::size_t(i)) : nullptr;
    return t ? t->gameObject().getComponent<T>() : nullptr;
}
}  // namespace

void script_leaderboardsMenu::start() {
    leaderboardType = 1;
    extras = hf::core::manager<script_orvekExtras>();
    zentro = hf::core::manager<Zentro>();
    if (LeaderboardManager* boards = hf::core::manager<LeaderboardManager>()) {
        boards->InitLeaderboards();
        ombrelleaderboards = boards->GetOmbrelLeaderboard();
    }
    boardNumber = 0;
    started_ = true;
    if (initPending_) {
        initPending_ = false;
        Init();
    }
}

std::string script_leaderboardsMenu::GetLeaderboardID(int index) const {
    const SocialLeaderBoards* rows = boardRows();
    return rows ? rows->GetLeaderBoardID(index) : std::string();
}

std::string script_leaderboardsMenu::GetLeaderboardName(int index) const {
    const SocialLeaderBoards* rows = boardRows();
    return rows ? rows->GetLeaderBoardName(index) : std::string();
}

int script_leaderboardsMenu::GetLeaderBoardCount() const {
    const SocialLeaderBoards* rows = boardRows();
    return rows ? int(rows->leaderBoardEntries.size()) : 0;
}

int script_leaderboardsMenu::GetOmbrelLeaderboardType() const {
    if (times == TIMES::WEEK) engine::Log::info("Weekly leaderboards not available yet in Ombrel");
    if (times == TIMES::TODAY) engine::Log::info("Daily leaderboards not available yet in Ombrel");
    return 1;
}

void script_leaderboardsMenu::Init() {
    // The main menu brings the screen in and initialises it in one frame: before the screen's
    // first start, the set-up waits for it.
    if (!started_) {
        initPending_ = true;
        return;
    }
    Hollowfield* root = Hollowfield::Instance();
    strings = root ? root->strings.get() : nullptr;
    boardNumber = root ? root->GetLeaderBoard() : 0;
    HideButtons(boardNumber);
    popupShown = false;
    setHeader();
    if (engine::GameObject* cam = engine::GameObject::find("GUICamera"))
        uiCam = cam->getComponent<script_uiCamera>();
    GenerateLeaderboards();
    AdManager::ShowBannerAds();
    InterstitialManager::Cache("return_from_leaderboards");
    if (zentro && zentro->FacebookBound()) {
        if (facebookButton) facebookButton->setActive(false);
    } else if (online()) {
        if (script_popupManager* popups = script_popupManager::Instance())
            popups->ForceLaunchFacebookConnectPopup();
    }
    PlayerProfile::SetInt(PlayerProfile::CloudId::LeaderboardVisits,
                          PlayerProfile::GetInt(PlayerProfile::CloudId::LeaderboardVisits) + 1);
    ResetBaseMenu();
    if (backButton) AddBaseMenuButton(backButton.get(), 0, false, true);
    if (engine::UIButton* services = socialBtn.GetBtn()) {
        services->gameObject().setActive(true);
        AddBaseMenuButton(services, 0);
    }
    if (leftButton) AddBaseMenuButton(leftButton.get(), 1);
    if (rightButton) AddBaseMenuButton(rightButton.get(), 1, true);
    if (inviteFriendsButton) AddBaseMenuButton(inviteFriendsButton.get(), 2);
    ControllerInputManager::SetMenuDelegate(this, 0.0f, true, 1, 0);
}

void script_leaderboardsMenu::setHeader() {
    const std::string id = GetLeaderboardID(boardNumber) == "hardcore" ? std::string("DISTANCE_HARDCORE")
                                                                       : GetLeaderboardName(boardNumber);
    if (leaderboardHeader) leaderboardHeader->setText(translate(id));
}

std::string script_leaderboardsMenu::translate(const std::string& id) const {
    return strings ? strings->Translate(id) : StringExtensions::Localize(id);
}

void script_leaderboardsMenu::setStatus(const std::string& text) {
    if (outOfCounter) outOfCounter->setText(text);
}

void script_leaderboardsMenu::GenerateLeaderboards() {
    Zentro* client = zentro.get();
    const bool loggedIn = client && client->ZentroLoggedIn();
    if (online() && loggedIn) {
        if (client->FacebookBound()) {
            stopAllRoutines();
            startRoutine(AnimatedLoading(), "AnimatedLoading");
            if (!ombrelleaderboards) ombrelleaderboards = std::make_shared<OmbrelLeaderboard>();
            ombrelleaderboards->Init(GetLeaderboardName(boardNumber), leaderboardType, numEntries);
            client->QueryLeaderboard(ombrelleaderboards);
            CreateLeaderboardEntries();
            startRoutine(FillLeaderboards(ombrelleaderboards), "FillLeaderboards");
        } else {
            ClearLeaderboard();
            setStatus(std::string(kGrey) + translate("TXT_LEADERBOARD_UNAVAILABLE"));
        }
        return;
    }
    ClearLeaderboard();
    const std::string message =
        translate(loggedIn ? "TXT_INTERNETCONNECTION" : "TXT_LEADERBOARD_UNAVAILABLE");
    setStatus(std::string(kGrey) + message);
    if (popupShown) return;
    if (script_popupManager* popups = script_popupManager::Instance())
        if (auto* p =
                dynamic_cast<GenericPopup*>(popups->LaunchPopup(script_popupManager::POPUPS::GENERIC, true)))
            p->SetText(message);
    popupShown = true;
}

void script_leaderboardsMenu::CreateLeaderboardEntries() {
    engine::GameObject* rowsRoot = leaderboardsRoot.get();
    if (!rowsRoot) return;
    if (rowsRoot->transform().childCount() == 0) {
        const float scale = uiCam ? uiCam->GetScale() : 1.0f;
        for (int i = 0; i < numEntries; ++i) {
            engine::GameObject* row = engine::Engine::current().instantiate(leaderboardEntryPrefab);
            if (!row) {
                engine::Log::error("[script_leaderboardsMenu] no row template " + leaderboardEntryPrefab);
                break;
            }
            if (auto* place = row->getComponent<engine::ScreenPlacement>()) {
                row->transform().setParent(&rowsRoot->transform(), false);
                place->screenPos = engine::Vec3(0.0f, lineSeparation * float(i), -2.0f);
                place->PositionOnScreen();
                if (uiCam) uiCam->ScaleUIObject(*row);
            } else {
                const engine::Vec3 at = rowsRoot->transform().position() +
                                        engine::Vec3(0.0f, lineSeparation * float(i) * scale, -2.0f);
                row->transform().setParent(&rowsRoot->transform(), false);
                row->transform().setPosition(at);
                row->transform().setLocalScale(row->transform().localScale() * scale);
            }
        }
    }
    hideRows();
}

void script_leaderboardsMenu::hideRows() {
    for (int i = 0; i < numEntries; ++i) {
        if (engine::Transform* row =
                leaderboardsRoot ? leaderboardsRoot->transform().child(std::size_t(i)) : nullptr)
            row->gameObject().setActive(false);
        if (auto* background = componentAt<engine::SpriteToggle>(leaderboardsBackgrounds.get(), i))
            background->SetToggleState(0);
    }
}

void script_leaderboardsMenu::ClearLeaderboard() {
    if (leaderboardsRoot && leaderboardsRoot->transform().childCount() > 0) hideRows();
}

engine::Routine script_leaderboardsMenu::FillLeaderboards(std::shared_ptr<OmbrelLeaderboard> board) {
    if (!board) co_return;
    while (!board->resultsFilled) co_await engine::seconds(0.5f);
    stopAllRoutines();  // the loading dots; this routine is the only other one
    FillOutOfString();
    for (int line = 0; line < numEntries; ++line) FillLine(line);
}

void script_leaderboardsMenu::FillOutOfString() {
    if (outOfCounter) outOfCounter->setText("");
}

void script_leaderboardsMenu::FillLine(int line) {
    const std::optional<Zentro::LeaderboardEntry> entry =
        ombrelleaderboards ? ombrelleaderboards->GetEntry(line) : std::nullopt;
    engine::Transform* row =
        leaderboardsRoot ? leaderboardsRoot->transform().child(std::size_t(line)) : nullptr;
    if (!entry || !row) return;
    row->gameObject().setActive(true);
    SetBackgroundColor(line, *entry);
    const bool bound = zentro && zentro->FacebookBound();
    auto format = [this](std::int64_t n) {
        return strings ? strings->FormatInterger(std::int32_t(n))
                       : StringExtensions::FormatInterger(std::int32_t(n));
    };
    if (auto* name = componentAt<engine::SpriteText>(&row->gameObject(), 0))
        name->setText(bound ? entry->alias : translate("TXT_YOU"));
    if (auto* score = componentAt<engine::SpriteText>(&row->gameObject(), 1))
        score->setText(format(entry->score));
    if (auto* rank = componentAt<engine::SpriteText>(&row->gameObject(), 2))
        rank->setText(format(entry->rank));
}

void script_leaderboardsMenu::SetBackgroundColor(int line, const Zentro::LeaderboardEntry& entry) {
    if (auto* background = componentAt<engine::SpriteToggle>(leaderboardsBackgrounds.get(), line))
        background->SetToggleState(zentro && zentro->IsUserScore(entry) ? 1 : 0);
}

engine::Routine script_leaderboardsMenu::AnimatedLoading() {
    const std::string base = std::string(kGrey) + translate("TXT_LOADING");
    for (int dots = 1;; dots = dots % 3 + 1) {
        setStatus(base + std::string(std::size_t(dots), '.'));
        co_await engine::seconds(0.4f);
    }
}

void script_leaderboardsMenu::HideButtons(int board) {
    (void)board;
    engine::GameObject* cam = engine::GameObject::find("GUICamera");
    engine::Transform* uiRoot = cam ? cam->transform().child(0) : nullptr;
    engine::Transform* filter = uiRoot ? uiRoot->find("LeaderboardsMenu/Filter_grp") : nullptr;
    if (!filter) return;
    for (int i = 0; i < 3; ++i)
        if (!componentAt<engine::SpriteRadio>(&filter->gameObject(), i)) return;
    filter->gameObject().setActive(false);
}

void script_leaderboardsMenu::EnableDailyButton(bool enable) {
    const std::string id = GetLeaderboardID(boardNumber);
    if (enable && (id == "totaldistance" || id == "totalkills")) return;
    engine::Transform* group = transform().find("Filter_grp");
    if (!group) return;
    engine::SpriteRadio* radios[3] = {};
    for (int i = 0; i < 3; ++i) {
        radios[i] = componentAt<engine::SpriteRadio>(&group->gameObject(), i);
        if (!radios[i]) return;
    }
    // The tab objects carry their texts as children, so they show and hide together.
    for (int i = 0; i < 2; ++i) radios[i]->gameObject().setActive(enable);
    if (enable || times == TIMES::ALL_TIME) return;
    times = TIMES::ALL_TIME;
    radios[0]->SetValue(true);
    radios[1]->SetValue(true);
    radios[2]->SetValue(false);
}

void script_leaderboardsMenu::ToggleLeaderboard() {
    if (leaderboardToggle) boardNumber = leaderboardToggle->StateNum();
    GenerateLeaderboards();
}

void script_leaderboardsMenu::NextLeaderboard() {
    const int count = GetLeaderBoardCount();
    if (count > 0) PopulateLeaderBoard((boardNumber + 1) % count);
}

void script_leaderboardsMenu::PreviousLeaderboard() {
    const int count = GetLeaderBoardCount();
    if (count > 0) PopulateLeaderBoard((boardNumber + count - 1) % count);
}

void script_leaderboardsMenu::PopulateLeaderBoard(int boardIndex) {
    boardNumber = boardIndex;
    setHeader();
    HideButtons(boardNumber);
    GenerateLeaderboards();
}

void script_leaderboardsMenu::LaunchLeaderboards() {
    if (SocialLeaderBoards* rows = boardRows()) rows->ShowLeaderboard();
}

void script_leaderboardsMenu::FacebookInvite() {
    script_popupManager* popups = script_popupManager::Instance();
    if (!online()) {
        if (popups) popups->LaunchInternetConnectionPopup();
        return;
    }
    FacebookPlugin* social = hf::core::manager<FacebookPlugin>();
    if (!popups) return;
    if (social && social->IsLoggedIn())
        popups->LaunchPopup(script_popupManager::POPUPS::FRIENDS_SELECTOR_POPUP, true);
    else
        popups->ForceLaunchFacebookConnectPopup();
}

void script_leaderboardsMenu::OnFacebookLoggedIn() {
    GenerateLeaderboards();
    if (facebookButton) facebookButton->setActive(false);
}

void script_leaderboardsMenu::FacebookCancelled() {
    if (engine::AppInfo::current().platform() != engine::RuntimePlatform::IPhonePlayer) return;
    ClearLeaderboard();
    stopAllRoutines();
    FillOutOfString();
}

void script_leaderboardsMenu::LeaveLeaderboards() {
    engine::Transform* parent = transform().parent();
    if (auto* switcher = parent ? parent->gameObject().getComponent<script_menuTransition>() : nullptr)
        switcher->Main();
}

void script_leaderboardsMenu::update() {
    if (!engine::Input::getKeyDown(engine::KeyCode::Escape)) return;
    Hollowfield* root = Hollowfield::Instance();
    if (root && root->CanHitBack()) LeaveLeaderboards();
}

void script_leaderboardsMenu::NextButton() {
    if (!IsOnTheLastButtonOfTheTier()) BaseMenu::NextButton();
}

void script_leaderboardsMenu::PreviousButton() {
    if (!IsOnTheFirstButtonOfTheTier()) BaseMenu::PreviousButton();
}

void script_leaderboardsMenu::MoveUpATier(bool startAtEndOfTier, int specificTier, int specificButton,
                                          bool usePrevTierButton) {
    if (GetCurrentTierNumber() == 0)
        BaseMenu::MoveUpATier(false, -1, 0, false);
    else
        BaseMenu::MoveUpATier(startAtEndOfTier, specificTier, specificButton, usePrevTierButton);
}
