/*
 * Keeps a set of tokens as one string in the cloud profile, each entry a fixed-width digest and a
 * comma. Has, Add and Remove reduce their token to the same digest, then scan or rewrite the whole
 * string. With no cloud table, reads give an empty ledger and writes are dropped.
 */
#include "store/PurchaseLedger.h"

#include <openssl/evp.h>

#include <string>

#include "core/profile/PlayerProfile.h"

namespace hf::store::ledger {
namespace {

// The first 128 bits of the token's SHA-256, in hex.
std::string digest(std::string_view token) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(token.data(), token.size(), md, &n, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < 16 && i < n; ++i) {
        out += kHex[md[i] >> 4];
        out += kHex[md[i] & 15];
    }
    return out;
}

std::string read() {
    const PlayerProfile::TablePtr cloud = PlayerProfile::GetCloudData();
    const ProfileValue* v = cloud ? cloud->find(kProfileKey) : nullptr;
    const std::string* text = v ? v->getString() : nullptr;
    return text ? *text : std::string();
}

void write(const std::string& text) {
    if (const PlayerProfile::TablePtr cloud = PlayerProfile::GetCloudData())
        cloud->set(kProfileKey, ProfileValue(text));
}

// Entries are 32 hex digits, each followed by a comma.
std::size_t position(const std::string& text, const std::string& entry) {
    // Steps 33 characters at a time, so a match can start only where an entry starts. With two
    // entries (66 characters) it tries 0 and 33, then stops.
    for (std::size_t i = 0; i + entry.size() < text.size() + 1; i += entry.size() + 1)
        if (text.compare(i, entry.size(), entry) == 0) return i;
    return std::string::npos;
}

}  // namespace

bool Has(std::string_view token) {
    return !token.empty() && position(read(), digest(token)) != std::string::npos;
}

void Add(std::string_view token) {
    if (token.empty() || Has(token)) return;
    write(read() + digest(token) + ",");
}

void Remove(std::string_view token) {
    std::string text = read();
    const std::size_t at = token.empty() ? std::string::npos : position(text, digest(token));
    if (at == std::string::npos) return;
    // 33 is the 32 digits plus their comma, which keeps later entries aligned.
    text.erase(at, 33);
    write(text);
}

int Size() {
    return int(read().size() / 33);
}

}  // namespace hf::store::ledger
