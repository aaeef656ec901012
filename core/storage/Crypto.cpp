#include "core/storage/Crypto.h"

// The SHA-1 block functions are marked deprecated in OpenSSL 3 but kept; they let one keyed
// state be copied as plain data per message.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <cstdlib>
#include <cstring>

namespace Tavlin::Core::Storage {
namespace {

// HMAC-SHA1 (RFC 2104) with the key's inner and outer pad states computed once: a message then
// costs its own SHA-1 blocks plus one outer block, with no set-up and no allocation.
class OpenSslHmacSha1 final : public IHmacSha1 {
  public:
    explicit OpenSslHmacSha1(std::span<const uint8_t> key) {
        uint8_t block[SHA_CBLOCK] = {};
        if (key.size() > sizeof block)
            SHA1(key.data(), key.size(), block);
        else if (!key.empty())
            std::memcpy(block, key.data(), key.size());
        uint8_t pad[SHA_CBLOCK];
        for (size_t i = 0; i < sizeof pad; ++i) pad[i] = block[i] ^ 0x36;
        if (SHA1_Init(&m_inner) != 1 || SHA1_Update(&m_inner, pad, sizeof pad) != 1) std::abort();
        for (size_t i = 0; i < sizeof pad; ++i) pad[i] = block[i] ^ 0x5C;
        if (SHA1_Init(&m_outer) != 1 || SHA1_Update(&m_outer, pad, sizeof pad) != 1) std::abort();
        m_message = m_inner;
    }

    void Reset() override {
        m_message = m_inner;
        m_finished = false;
    }
    void Update(std::span<const uint8_t> bytes) override {
        if (m_finished) Reset();
        SHA1_Update(&m_message, bytes.data(), bytes.size());
    }
    Digest Final() override {
        if (m_finished) Reset();
        uint8_t inner[SHA_DIGEST_LENGTH];
        SHA1_Final(inner, &m_message);
        SHA_CTX outer = m_outer;
        SHA1_Update(&outer, inner, sizeof inner);
        Digest out{};
        SHA1_Final(out.data(), &outer);
        m_finished = true;
        return out;
    }

  private:
    SHA_CTX m_inner;    // after the key XOR 0x36
    SHA_CTX m_outer;    // after the key XOR 0x5C
    SHA_CTX m_message;  // the message so far
    bool m_finished = false;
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
