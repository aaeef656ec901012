#pragma once
// Server-side rewards: create one for an account, claim one by its id.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/AsyncOmbrelOperation.h"
#include "backend/RequestInterfaces.h"

namespace Tavlin::Ombrel {

class UserService;

class Reward {
  public:
    struct Item {
        std::int64_t Type = 0;
        std::int64_t Quantity = 0;
        std::optional<std::string> Data;
    };
    // Every object of the reply's "items" list becomes an item.
    static std::shared_ptr<Reward> CreateFromDataTree(const hf::VariantDict& dataTree);
    const std::vector<Item>& Items() const { return m_items; }
    std::vector<Item> m_items;
};

class RewardService : public OnlineService {
  public:
    struct RewardClaimedData {
        std::shared_ptr<Tavlin::Ombrel::Reward> Reward;
        std::optional<Tavlin::Ombrel::RequestStatus> RequestStatus;
    };
    using ClaimCallback = std::function<void(const std::optional<RequestStatus>& status,
                                             const std::shared_ptr<Reward>& reward)>;
    using CreateCallback = std::function<void(bool success, const std::optional<std::string>& id)>;

    void Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) override;

    std::shared_ptr<AsyncOmbrelOperation<RewardClaimedData>> ClaimReward(const std::string& guid,
                                                                         ClaimCallback onRewardClaimed);
    // The id is empty when the request failed and none when the reply had no "guid".
    std::shared_ptr<AsyncOmbrelOperation<std::optional<std::string>>> CreateReward(
        std::int64_t userId, std::int32_t amount, std::int32_t rewardItemType, const hf::Variant& rewardData,
        CreateCallback onRewardCreated);

  private:
    std::shared_ptr<UserService> m_userService;
};

}  // namespace Tavlin::Ombrel
