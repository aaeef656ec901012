/*
 * Creates and claims rewards by sending requests to the backend for the current user. Start must
 * run first, since it supplies the request manager and the user service that both calls read. Each
 * call binds an operation to its request and reports the outcome twice, first by completing that
 * operation and then through the caller's callback. Without a request manager the request
 * completes at once, so the callback then runs before the call returns.
 */
#include "backend/RewardService.h"

#include "backend/Helpers.h"
#include "backend/ServiceRequests.h"
#include "backend/UserService.h"

namespace Tavlin::Ombrel {

// The result is never null: a missing or non-list "items" gives a reward without items. Entries
// that are not objects are skipped, so a list of one object and the number 7 gives one item.
std::shared_ptr<Reward> Reward::CreateFromDataTree(const hf::VariantDict& dataTree) {
    auto reward = std::make_shared<Reward>();
    if (const hf::Variant* items = dataTree.find("items"); items && items->isList())
        for (const hf::Variant& entry : items->asList()) {
            const hf::VariantDict* d = entry.getDict();
            if (!d) continue;
            Item item;
            Helpers::TryGetTypedValue<std::int64_t>(*d, "type", 0, item.Type);
            Helpers::TryGetTypedValue<std::int64_t>(*d, "amount", 0, item.Quantity);
            std::string data;
            if (Helpers::TryGetTypedValue<std::string>(*d, "data", data)) item.Data = std::move(data);
            reward->m_items.push_back(std::move(item));
        }
    return reward;
}

void RewardService::Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) {
    OnlineService::Start(requestManager, serviceManager);
    // Stays null when no such service is registered by now; requests then go out without a user.
    m_userService = serviceManager.GetService<UserService>();
}

std::shared_ptr<AsyncOmbrelOperation<RewardService::RewardClaimedData>> RewardService::ClaimReward(
    const std::string& guid, ClaimCallback onRewardClaimed) {
    auto request =
        std::make_shared<Request>("/reward/award", m_userService ? m_userService->CurrentUser() : nullptr);
    request->SetArgument("guid", guid);
    return SendBoundRequest<RewardClaimedData>(
        *this, m_requestManager, request,
        [onRewardClaimed](Request& r, std::shared_ptr<AsyncOmbrelOperation<RewardClaimedData>> op) {
            // Null means that the request failed or brought no data; a success without items gives
            // an empty reward instead.
            std::shared_ptr<Reward> reward;
            if (r.IsSuccessful() && r.ResponseData()) reward = Reward::CreateFromDataTree(*r.ResponseData());
            // The operation is gone when the caller kept no hold on it; the callback still runs.
            if (op) op->Complete({reward, r.Status});
            if (onRewardClaimed) onRewardClaimed(r.Status, reward);
        });
}

std::shared_ptr<AsyncOmbrelOperation<std::optional<std::string>>> RewardService::CreateReward(
    std::int64_t userId, std::int32_t amount, std::int32_t rewardItemType, const hf::Variant& rewardData,
    CreateCallback onRewardCreated) {
    auto request =
        std::make_shared<Request>("/reward/create", m_userService ? m_userService->CurrentUser() : nullptr);
    hf::VariantDict reward;
    reward.set("user", userId);
    reward.set("amount", amount);
    reward.set("item", rewardItemType);
    reward.set("data", rewardData);
    request->SetArgument("reward", std::move(reward));
    return SendBoundRequest<std::optional<std::string>>(
        *this, m_requestManager, request,
        [onRewardCreated](Request& r, std::shared_ptr<AsyncOmbrelOperation<std::optional<std::string>>> op) {
            const bool success = r.IsSuccessful();
            // Starts as an empty text, not as none, because none marks a successful reply that
            // lacks the guid.
            std::optional<std::string> id = std::string();
            if (success) {
                std::string guid;
                id = r.ResponseData() &&
                             Helpers::TryGetTypedValue<std::string>(*r.ResponseData(), "guid", guid)
                         ? std::optional<std::string>(guid)
                         : std::nullopt;
            }
            if (op) op->Complete(id);
            if (onRewardCreated) onRewardCreated(success, id);
        });
}

}  // namespace Tavlin::Ombrel
