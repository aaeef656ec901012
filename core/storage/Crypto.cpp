#include "core/storage/Crypto.h"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cassert>
#include <cstdlib>

namespace Tavlin::Core::Storage {
namespace {

class OpenSslHmacSha1 final : public IHmacSha1 {
  public:
    explicit OpenSslHmacSha1(std::span<const uint8_t> key) {
        m_mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
        m_ctx = m_mac ? EVP_MAC_CTX_new(m_mac) : nullptr;
        char digest[] = "SHA1";
        OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                               OSSL_PARAM_construct_end()};
        // An empty key still needs a non-null pointer for the first initialisation.
        static const uint8_t kNoKey = 0;
        if (!m_ctx || EVP_MAC_init(m_ctx, key.empty() ? &kNoKey : key.data(), key.size(), params) != 1) {
            // Without HMAC-SHA1 no journal can be read or written; this is a broken installation.
            std::abort();
        }
    }
    ~OpenSslHmacSha1() override {
        EVP_MAC_CTX_free(m_ctx);
        EVP_MAC_free(m_mac);
    }

    void Reset() override {
        // Re-initialising without a key keeps the key already set.
        if (m_state != State::Fresh) EVP_MAC_init(m_ctx, nullptr, 0, nullptr);
        m_state = State::Fresh;
    }
    void Update(std::span<const uint8_t> bytes) override {
        if (m_state == State::Finished) Reset();
        m_state = State::Updating;
        EVP_MAC_update(m_ctx, bytes.data(), bytes.size());
    }
    Digest Final() override {
        if (m_state == State::Finished) Reset();
        Digest out{};
        size_t length = 0;
        int ok = EVP_MAC_final(m_ctx, out.data(), &length, out.size());
        assert(ok == 1 && length == out.size());
        (void)ok;
        m_state = State::Finished;
        return out;
    }

  private:
    EVP_MAC* m_mac = nullptr;
    EVP_MAC_CTX* m_ctx = nullptr;
    enum class State { Fresh, Updating, Finished } m_state = State::Fresh;
};

class OpenSslRandom final : public IRandomSource {
  public:
    bool Fill(std::span<uint8_t> out) override {
        return out.empty() || RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
    }
};

}  // namespace

std::unique_ptr<IHmacSha1> MakeHmacSha1(std::span<const uint8_t> key) {
    return std::make_unique<OpenSslHmacSha1>(key);
}

std::shared_ptr<IRandomSource> SystemRandom() {
    static const std::shared_ptr<IRandomSource> source = std::make_shared<OpenSslRandom>();
    return source;
}

}  // namespace Tavlin::Core::Storage
