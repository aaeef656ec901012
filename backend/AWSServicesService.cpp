/*
 * Asks the backend for cloud credentials on behalf of the logged-in account and hands them out
 * twice, through an awaitable operation and through a callback. Start must run first, since it
 * fetches the user service that the login depends on. A failed request or a reply that lacks a
 * field yields null details, not partial ones.
 */
#include "backend/AWSServicesService.h"

#include "backend/Helpers.h"
#include "backend/ServiceRequests.h"
#include "backend/UserService.h"

namespace Tavlin::Ombrel {

std::shared_ptr<AWSServicesService::CognitoAuthDetails>
AWSServicesService::CognitoAuthDetails::CreateFromDataTree(const hf::VariantDict& reply) {
    // The identity and token sit inside "aws_creds", while the role is beside it at the top level
    // of the reply.
    const hf::Variant* creds = reply.find("aws_creds");
    if (!creds || !creds->isDict()) return nullptr;
    auto d = std::make_shared<CognitoAuthDetails>();
    if (!Helpers::TryGetTypedValue<std::string>(creds->asDict(), "IdentityId", d->IdentityID) ||
        !Helpers::TryGetTypedValue<std::string>(creds->asDict(), "Token", d->Token) ||
        !Helpers::TryGetTypedValue<std::string>(reply, "aws_role_arn", d->RoleARN))
        return nullptr;
    return d;
}

std::string AWSServicesService::CognitoAuthDetails::ToString() const {
    return "[CognitoAuthDetails: IdentityID=" + IdentityID + ", RoleARN=" + RoleARN + "]";
}

void AWSServicesService::Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) {
    OnlineService::Start(requestManager, serviceManager);
    m_userService = serviceManager.GetService<UserService>();
}

std::shared_ptr<AsyncOmbrelOperation<std::shared_ptr<AWSServicesService::CognitoAuthDetails>>>
AWSServicesService::LoginToCognito(LoggedIn onLoggedIn) {
    if (!m_userService || !m_userService->IsCurrentUserAuthenticated()) return nullptr;
    auto request = std::make_shared<Request>("/aws/login", m_userService->CurrentUser());
    return SendBoundRequest<std::shared_ptr<CognitoAuthDetails>>(
        *this, m_requestManager, request,
        [onLoggedIn](Request& r,
                     std::shared_ptr<AsyncOmbrelOperation<std::shared_ptr<CognitoAuthDetails>>> op) {
            std::shared_ptr<CognitoAuthDetails> details;
            if (r.IsSuccessful() && r.ResponseData())
                details = CognitoAuthDetails::CreateFromDataTree(*r.ResponseData());
            // Completed on failure too, with null details, so a waiting routine ends. The callback
            // runs after that and also gets the request's status.
            if (op) op->Complete(details);
            if (onLoggedIn) onLoggedIn(details, r.Status);
        });
}

}  // namespace Tavlin::Ombrel
