#pragma once
// The backend account: its linked logins (the primary one among them), ids, names and the session
// of the last login. Loaded from the backend's user objects.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/Variant.h"

namespace Tavlin::Ombrel {

// One login linked to an account: the provider ("guid" for the anonymous login), the account id
// there and the provider's token. Each is none when the backend gave no text.
class UserAuthService {
  public:
    // False when "type" or "id" is absent (any value counts as present).
    bool LoadFromDictionary(const hf::VariantDict& dataTree);

    std::optional<std::string> Type;
    std::optional<std::string> ID;
    std::optional<std::string> Token;
};

class User {
  public:
    User() = default;
    // One linked login, which becomes the primary one.
    User(std::string authService, std::string authId, std::string authToken);

    // Needs "id" (number), "name" and "alias" (texts), else false and nothing changes. The
    // fields are then replaced together (not the session); true when a primary login was given.
    bool Load(const hf::VariantDict& dataTree);
    bool HasAuthService(std::string_view serviceTypeName) const;

    const std::vector<std::shared_ptr<UserAuthService>>& AllAuthServices() const { return m_authServices; }
    bool IsAuthenticated() const { return !SessionID.empty(); }
    bool IsAnonymous() const { return PrimaryAuthService && PrimaryAuthService->Type == "guid"; }
    // The primary login's provider name and token; empty without them.
    std::string PrimaryType() const;
    std::string PrimaryToken() const;

    std::int64_t OmbrelID = 0;
    std::string Alias;
    std::string Name;
    std::string SessionID;
    bool HasApp = false;
    std::shared_ptr<UserAuthService> PrimaryAuthService;

  private:
    std::vector<std::shared_ptr<UserAuthService>> m_authServices;
};

}  // namespace Tavlin::Ombrel
