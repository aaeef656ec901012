#pragma once
// Cloud-identity credentials obtained through the backend ("/aws/login"). The identity token is
// never written out: the text form names the identity and the role only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "backend/AsyncOmbrelOperation.h"
#include "backend/RequestInterfaces.h"

namespace Tavlin::Ombrel {

class UserService;

class AWSServicesService : public OnlineService {
  public:
    class CognitoAuthDetails {
      public:
        // None unless "aws_creds" holds "IdentityId" and "Token" texts and "aws_role_arn" is text.
        static std::shared_ptr<CognitoAuthDetails> CreateFromDataTree(const hf::VariantDict& reply);
        std::string ToString() const;

        std::string IdentityID;
        std::string Token;
        std::string RoleARN;
    };
    using LoggedIn = std::function<void(const std::shared_ptr<CognitoAuthDetails>& details,
                                        const std::optional<RequestStatus>& status)>;

    void Start(IRequestManager& requestManager, IOnlineServiceManager& serviceManager) override;
    // None, sending nothing, without an authenticated account.
    std::shared_ptr<AsyncOmbrelOperation<std::shared_ptr<CognitoAuthDetails>>> LoginToCognito(
        LoggedIn onLoggedIn);

  private:
    std::shared_ptr<UserService> m_userService;
};

}  // namespace Tavlin::Ombrel
