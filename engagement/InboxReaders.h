#pragma once
// The typed inbox readers: each takes its message type from every full inbox load and applies
// it to the game (the live rare set and donation campaign, the ad settings, the sponsored
// campaign's bundle, the popup rules, the coin-store sale). The rare set, donation and campaign
// keep their offer in the device-only profile table and restore it when made.
#include <cstdint>
#include <memory>
#include <vector>

#include "backend/OmbrelMessage.h"
#include "core/profile/PlayerProfile.h"

class DonationData;
class RareSetData;

class OmbrelMessageRareSets : public OmbrelMessageReader {
  public:
    static constexpr std::int32_t kType = 501;
    explicit OmbrelMessageRareSets(Zentro* client);
    void OnMessageRecived(bool successful, CompleteCallback onCompleteCallback) override;
    RareSetData* GetActiveRareSet() const;
    void SetActiveData(const std::shared_ptr<OmbrelMessage>& message);
    void OnCurrentSetExpired();
    void CheckLocalExpiration();

    OmbrelMessageList m_rareSetMessages;
};

class OmbrelMessageAdData : public OmbrelMessageReader {
  public:
    static constexpr std::int32_t kType = 502;
    using OmbrelMessageReader::OmbrelMessageReader;
    void OnMessageRecived(bool successful, CompleteCallback onCompleteCallback) override;
    std::shared_ptr<OmbrelMessage> GetActiveAdData() const;
    void SetActiveData(const std::shared_ptr<OmbrelMessage>& message);

    OmbrelMessageList m_adDataMessages;
};

class OmbrelMessageBrandIntegration : public OmbrelMessageReader {
  public:
    static constexpr std::int32_t kType = 503;
    explicit OmbrelMessageBrandIntegration(Zentro* client);
    void OnMessageRecived(bool successful, CompleteCallback onCompleteCallback) override;
    // False while the stored campaign has not ended; otherwise true (and a query when one was stored).
    bool CheckLocalExpiration();
    void UseOfflineData();
    std::shared_ptr<OmbrelMessage> GetActiveBrandIntegration(const OmbrelMessageList& list) const;
    void StoreToLocalData();

    std::shared_ptr<OmbrelMessage> brandIntegrationMsg = std::make_shared<OmbrelMessage>();
    std::int32_t brandIntegrationVersion = 1;
};

class OmbrelMessageAnalytics : public OmbrelMessageReader {
  public:
    static constexpr std::int32_t kType = 504;
    using OmbrelMessageReader::OmbrelMessageReader;
    void OnMessageRecived(bool successful, CompleteCallback onCompleteCallback) override;
    std::shared_ptr<OmbrelMessage> GetActiveAnalytics() const;
    void SetActiveData(const std::shared_ptr<OmbrelMessage>&) {}

    OmbrelMessageList m_analyticsDataMessages;
};

class OmbrelMessagePopups : public OmbrelMessageReader {
  public:
    static constexpr std::int32_t kType = 506;
    using OmbrelMessageReader::OmbrelMessageReader;
    void OnMessageRecived(bool successful, CompleteCallback onCompleteCallback) override;
    std::shared_ptr<OmbrelMessage> GetActivePopups() const;
    void SetActiveData(const std::shared_ptr<OmbrelMessage>& message);

    OmbrelMessageList m_popupsDataMessages;
};

class OmbrelMessageCoinStoreSale : public OmbrelMessageReader {
  public:
    static constexpr std::int32_t kType = 507;
    static constexpr const char* kSaleTitleAsset = "coinstore_sale_title";
    using OmbrelMessageReader::OmbrelMessageReader;
    void OnMessageRecived(bool successful, CompleteCallback onCompleteCallback) override;

    std::shared_ptr<OmbrelMessage> saleMsg = std::make_shared<OmbrelMessage>();
};

class OmbrelMessageDonation : public OmbrelMessageReader {
  public:
    static constexpr std::int32_t kType = 508;
    explicit OmbrelMessageDonation(Zentro* client);
    void OnMessageRecived(bool successful, CompleteCallback onCompleteCallback) override;
    DonationData* GetActiveDonation() const;
    void SetActiveData(const std::shared_ptr<OmbrelMessage>& message);
    void OnCurrentSetExpired();
    void CheckLocalExpiration();

    OmbrelMessageList m_donationMessages;
};

namespace hf::engagement {
// The seven readers bound to the client, in the order a full load runs them: coin-store sale,
// rare sets, ad data, brand, analytics, popups, donation.
std::vector<std::shared_ptr<OmbrelMessageReader>> CreateMessageReaders(Zentro& client);
}  // namespace hf::engagement
