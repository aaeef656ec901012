#pragma once
// Descriptors of the files the backend stores for the account: get a new one, list, delete.
// Every operation needs an authenticated account; without one it returns none.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backend/AWSServicesService.h"
#include "backend/AsyncOmbrelOperation.h"
#include "backend/RequestInterfaces.h"

namespace Tavlin::Ombrel {

class UserService;

class BlobDescription {
  public:
    // None unless "path" is text and "id" a 32-bit number.
    static std::shared_ptr<BlobDescription> CreateFromDataTree(const hf::VariantDict& dataTree);
    std::string ToString() const;

    std::string Path;
    std::int32_t ID = 0;
};

class BlobService : public OnlineService {
  public:
    using BlobList = std::vector<std::shared_ptr<BlobDescription>>;

    void Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) override;

    // Needs the credentials of AWSServicesService::LoginToCognito.
    std::shared_ptr<AsyncOmbrelOperation<std::shared_ptr<BlobDescription>>> GetNewBlob(
        const std::string& type, const std::shared_ptr<AWSServicesService::CognitoAuthDetails>& awsAuth,
        std::function<void(const std::shared_ptr<BlobDescription>&)> onNewBlobRetreived);
    // "type" only when not empty; the list is none when the request failed or had no "blobs".
    std::shared_ptr<AsyncOmbrelOperation<std::shared_ptr<BlobList>>> GetBlobs(
        const std::string& type, std::function<void(const std::shared_ptr<BlobList>&)> onUserBlobsRetreived);
    std::shared_ptr<AsyncOmbrelOperation<bool>> DeleteBlobs(
        const std::string& type, const std::optional<std::vector<std::int32_t>>& specificIds,
        const std::optional<std::vector<std::int32_t>>& excludedIds,
        std::function<void(bool success)> onDeleteFinished);

  private:
    bool CanSend() const;
    std::shared_ptr<UserService> m_userService;
};

}  // namespace Tavlin::Ombrel
