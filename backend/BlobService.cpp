/*
 * Asks the backend for a new blob, lists the user's blobs and deletes them by type or id. Each
 * request needs the user service fetched in Start and an authenticated user; without them the call
 * returns null, sends nothing and does not run the callback. When a reply is handled, its result
 * goes to the operation first and then to the callback, so the callback finds the operation
 * complete.
 */
#include "backend/BlobService.h"

#include "backend/Helpers.h"
#include "backend/ServiceRequests.h"
#include "backend/UserService.h"

namespace Tavlin::Ombrel {
namespace {

hf::VariantList idList(const std::vector<std::int32_t>& ids) {
    hf::VariantList out;
    for (std::int32_t id : ids) out.emplace_back(id);
    return out;
}

}  // namespace

std::shared_ptr<BlobDescription> BlobDescription::CreateFromDataTree(const hf::VariantDict& dataTree) {
    auto b = std::make_shared<BlobDescription>();
    // Both fields must be present with the right type; otherwise the half-filled object is dropped
    // and null is returned.
    if (!Helpers::TryGetTypedValue<std::string>(dataTree, "path", b->Path) ||
        !Helpers::TryGetTypedValue<std::int32_t>(dataTree, "id", b->ID))
        return nullptr;
    return b;
}

std::string BlobDescription::ToString() const {
    return "[BlobDescription: Path=" + Path + ", ID=" + std::to_string(ID) + "]";
}

void BlobService::Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) {
    OnlineService::Start(requestManager, serviceManager);
    m_userService = serviceManager.GetService<UserService>();
}

bool BlobService::CanSend() const {
    return m_userService && m_userService->IsCurrentUserAuthenticated();
}

std::shared_ptr<AsyncOmbrelOperation<std::shared_ptr<BlobDescription>>> BlobService::GetNewBlob(
    const std::string& type, const std::shared_ptr<AWSServicesService::CognitoAuthDetails>& awsAuth,
    std::function<void(const std::shared_ptr<BlobDescription>&)> onNewBlobRetreived) {
    // The credentials come from an earlier cloud login; only their IdentityID is put in the
    // request, not the token.
    if (!CanSend() || !awsAuth) return nullptr;
    auto request = std::make_shared<Request>("/blob/get_new", m_userService->CurrentUser());
    request->SetArgument("type", type);
    request->SetArgument("aws_identity", awsAuth->IdentityID);
    return SendBoundRequest<std::shared_ptr<BlobDescription>>(
        *this, m_requestManager, request,
        [onNewBlobRetreived](Request& r,
                             std::shared_ptr<AsyncOmbrelOperation<std::shared_ptr<BlobDescription>>> op) {
            std::shared_ptr<BlobDescription> blob;
            // Null stands both for a failed request and for a reply without a usable path and id;
            // the callback gets no status to tell them apart.
            if (r.IsSuccessful() && r.ResponseData())
                blob = BlobDescription::CreateFromDataTree(*r.ResponseData());
            if (op) op->Complete(blob);
            if (onNewBlobRetreived) onNewBlobRetreived(blob);
        });
}

std::shared_ptr<AsyncOmbrelOperation<std::shared_ptr<BlobService::BlobList>>> BlobService::GetBlobs(
    const std::string& type, std::function<void(const std::shared_ptr<BlobList>&)> onUserBlobsRetreived) {
    if (!CanSend()) return nullptr;
    auto request = std::make_shared<Request>("/blob/get", m_userService->CurrentUser());
    // An empty type is left out of the request here, whereas DeleteBlobs sets its type even when
    // empty.
    if (!type.empty()) request->SetArgument("type", type);
    return SendBoundRequest<std::shared_ptr<BlobList>>(
        *this, m_requestManager, request,
        [onUserBlobsRetreived](Request& r,
                               std::shared_ptr<AsyncOmbrelOperation<std::shared_ptr<BlobList>>> op) {
            std::shared_ptr<BlobList> list;
            const hf::Variant* blobs =
                r.IsSuccessful() && r.ResponseData() ? r.ResponseData()->find("blobs") : nullptr;
            // The list stays null when the request fails or "blobs" is not a list, and is empty
            // when nothing in it is usable. Bad entries are skipped singly: of three entries with
            // one lacking its id, two are returned.
            if (blobs && blobs->isList()) {
                list = std::make_shared<BlobList>();
                for (const hf::Variant& entry : blobs->asList())
                    if (const hf::VariantDict* d = entry.getDict())
                        if (auto b = BlobDescription::CreateFromDataTree(*d)) list->push_back(std::move(b));
            }
            if (op) op->Complete(list);
            if (onUserBlobsRetreived) onUserBlobsRetreived(list);
        });
}

std::shared_ptr<AsyncOmbrelOperation<bool>> BlobService::DeleteBlobs(
    const std::string& type, const std::optional<std::vector<std::int32_t>>& specificIds,
    const std::optional<std::vector<std::int32_t>>& excludedIds, std::function<void(bool)> onDeleteFinished) {
    if (!CanSend()) return nullptr;
    auto request = std::make_shared<Request>("/blob/delete", m_userService->CurrentUser());
    request->SetArgument("type", type);
    // No value and an empty vector differ: the first leaves the argument out, the second sends an
    // empty list. Ids 3 and 7 go out as the list [3, 7].
    if (specificIds) request->SetArgument("ids", idList(*specificIds));
    if (excludedIds) request->SetArgument("excluded_ids", idList(*excludedIds));
    return SendBoundRequest<bool>(
        *this, m_requestManager, request,
        [onDeleteFinished](Request& r, std::shared_ptr<AsyncOmbrelOperation<bool>> op) {
            // Success here is the request's own; the content of the reply is not read.
            const bool success = r.IsSuccessful();
            if (op) op->Complete(success);
            if (onDeleteFinished) onDeleteFinished(success);
        });
}

}  // namespace Tavlin::Ombrel
