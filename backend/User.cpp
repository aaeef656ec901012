/*
 * Builds an account from a backend user object or from a single login, and answers questions about
 * its linked logins. User::Load reads into locals, has UserAuthService::LoadFromDictionary read
 * the entries of "services", and fills the fields only once nothing more can be refused. The
 * primary login is one of the listed ones, shared by pointer and not copied.
 */
#include "backend/User.h"

#include "backend/Helpers.h"

namespace Tavlin::Ombrel {
namespace {

// An absent key and a value that is not text both give none, so a number under "token" reads like
// no token at all.
std::optional<std::string> textOf(const hf::VariantDict& d, std::string_view key) {
    const hf::Variant* v = d.find(key);
    if (!v || !v->isString()) return std::nullopt;
    return v->asString();
}

}  // namespace

bool UserAuthService::LoadFromDictionary(const hf::VariantDict& dataTree) {
    // Only presence is asked here: {"type": 5, "id": "a"} returns true with Type none and ID "a".
    if (!dataTree.contains("type") || !dataTree.contains("id")) return false;
    Type = textOf(dataTree, "type");
    ID = textOf(dataTree, "id");
    Token = textOf(dataTree, "token");
    return true;
}

User::User(std::string authService, std::string authId, std::string authToken) {
    auto login = std::make_shared<UserAuthService>();
    login->Type = std::move(authService);
    login->ID = std::move(authId);
    login->Token = std::move(authToken);
    m_authServices.push_back(login);
    PrimaryAuthService = std::move(login);
}

bool User::Load(const hf::VariantDict& dataTree) {
    std::int64_t id = 0;
    std::string name, alias;
    if (!Helpers::TryGetTypedValue<std::int64_t>(dataTree, "id", id) ||
        !Helpers::TryGetTypedValue<std::string>(dataTree, "name", name) ||
        !Helpers::TryGetTypedValue<std::string>(dataTree, "alias", alias))
        return false;
    bool hasApp = false;
    Helpers::TryGetTypedValue<bool>(dataTree, "hasapp", false, hasApp);
    std::vector<std::shared_ptr<UserAuthService>> logins;
    std::shared_ptr<UserAuthService> primary;
    if (const hf::Variant* services = dataTree.find("services"); services && services->isList()) {
        for (const hf::Variant& entry : services->asList()) {
            const hf::VariantDict* d = entry.getDict();
            // An entry that is not a dictionary is skipped, while a dictionary without "type" or
            // "id" refuses the whole account.
            if (!d) continue;
            auto login = std::make_shared<UserAuthService>();
            if (!login->LoadFromDictionary(*d)) return false;
            // Only the key's presence counts; the last one marked wins.
            if (d->contains("primary")) primary = login;
            logins.push_back(std::move(login));
        }
    }
    Name = std::move(name);
    Alias = std::move(alias);
    m_authServices = std::move(logins);
    OmbrelID = id;
    PrimaryAuthService = std::move(primary);
    HasApp = hasApp;
    // The fields are already replaced here, so a false from this line means only that no entry was
    // marked primary.
    return PrimaryAuthService != nullptr;
}

bool User::HasAuthService(std::string_view serviceTypeName) const {
    for (const auto& s : m_authServices)
        if (s->Type && *s->Type == serviceTypeName) return true;
    return false;
}

std::string User::PrimaryType() const {
    return PrimaryAuthService && PrimaryAuthService->Type ? *PrimaryAuthService->Type : std::string();
}

std::string User::PrimaryToken() const {
    return PrimaryAuthService && PrimaryAuthService->Token ? *PrimaryAuthService->Token : std::string();
}

}  // namespace Tavlin::Ombrel
