#pragma once
// The journal's signature and salt sources.
#include <array>
#include <cstdint>
#include <memory>
#include <span>

namespace Tavlin::Core::Storage {

class IHmacSha1 {
  public:
    static constexpr size_t DigestSize = 20;
    using Digest = std::array<uint8_t, DigestSize>;

    virtual ~IHmacSha1() = default;
    // Starts a new message with the same key.
    virtual void Reset() = 0;
    virtual void Update(std::span<const uint8_t> bytes) = 0;
    virtual Digest Final() = 0;
};

// HMAC-SHA1 over the crypto library's SHA-1.
std::unique_ptr<IHmacSha1> MakeHmacSha1(std::span<const uint8_t> key);

class IRandomSource {
  public:
    virtual ~IRandomSource() = default;
    // Fills out with fresh random bytes; false when the source failed.
    virtual bool Fill(std::span<uint8_t> out) = 0;
};

// The crypto library's random generator.
std::shared_ptr<IRandomSource> SystemRandom();

}  // namespace Tavlin::Core::Storage
