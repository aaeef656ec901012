#pragma once
// Textures: named pictures that are stored, sized and handed on. A texture either came from
// PNG bytes (the size is read from the header; the bytes are kept as they were) or holds
// raw pixels (a screen capture, a texture made in code).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Enum.h"
#include "engine/Math.h"

namespace engine {

HF_ENUM(TextureWrapMode, int, Repeat, Clamp, Mirror, MirrorOnce)
HF_ENUM(TextureFormat, int, RGB24, RGBA32)

class Texture {
  public:
    explicit Texture(std::string name = {}, int width = 0, int height = 0,
                     TextureFormat format = TextureFormat::RGBA32);
    static std::shared_ptr<Texture> create(std::string name, int width, int height,
                                           TextureFormat format = TextureFormat::RGBA32);
    // A texture from PNG bytes; null (and a logged error) when the bytes are not a PNG.
    static std::shared_ptr<Texture> fromPNG(std::string name, std::vector<std::uint8_t> png);

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    int width() const { return width_; }
    int height() const { return height_; }
    TextureFormat format() const { return format_; }
    TextureWrapMode wrapMode = TextureWrapMode::Repeat;

    // Replaces the picture with the PNG; false (texture unchanged) when the bytes are not one.
    bool loadImage(std::vector<std::uint8_t> png);
    bool hasPNG() const { return !png_.empty(); }
    // The PNG bytes the texture came from; a texture of pixels is encoded (no compression).
    std::vector<std::uint8_t> encodeToPNG() const;

    // Pixels, bottom row first, 3 or 4 bytes each; black until written.
    std::span<const std::uint8_t> pixels() const;
    void setPixels(std::vector<std::uint8_t> data);
    // Copies the screen area (pixels, origin bottom left) into the texture at (destX, destY).
    void readPixels(const Rect& screenArea, int destX, int destY);
    void apply() { ++applyCount_; }
    int applyCount() const { return applyCount_; }

    // Width and height from a PNG header; false when it is not a PNG.
    static bool readPNGSize(std::span<const std::uint8_t> png, int& width, int& height);

  private:
    int channels() const { return format_ == TextureFormat::RGB24 ? 3 : 4; }
    void ensurePixels() const;

    std::string name_;
    int width_;
    int height_;
    TextureFormat format_;
    std::vector<std::uint8_t> png_;
    mutable std::vector<std::uint8_t> pixels_;
    int applyCount_ = 0;
};

using TextureRef = std::shared_ptr<Texture>;

// A PNG of the pixels (bottom row first, 3 or 4 channels), with uncompressed deflate blocks.
std::vector<std::uint8_t> encodePNG(int width, int height, int channels,
                                    std::span<const std::uint8_t> pixels);

}  // namespace engine
