/*
 * Stores a picture as PNG bytes, as raw pixels, or as a bare size whose pixels are made on demand,
 * and writes pixels out as PNG. Loading reads just the size from the header and keeps the bytes
 * undecoded, so encodeToPNG can hand them back unchanged. Writing pixels drops those bytes, and
 * loading a PNG drops the pixels, so the two never describe different pictures. The encoder builds
 * its stream from stored blocks, with the checksums computed here.
 */
#include "engine/Texture.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "engine/Log.h"
#include "engine/Rendering.h"

namespace engine {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
// A picture larger than this per side is refused rather than allocated.
constexpr std::uint32_t kMaxSide = 1u << 14;

std::uint32_t readBE32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

void putBE32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v >> 24));
    out.push_back(std::uint8_t(v >> 16));
    out.push_back(std::uint8_t(v >> 8));
    out.push_back(std::uint8_t(v));
}

// Entry n is the CRC of the single byte n, bits taken lowest first. For n = 128, seven shifts
// bring the set bit down to 1 and the eighth step leaves 0xEDB88320. Built once, on first use.
const std::array<std::uint32_t, 256>& crcTable() {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t n) {
    std::uint32_t c = 0xFFFFFFFFu;
    const auto& t = crcTable();
    for (std::size_t i = 0; i < n; ++i) c = t[(c ^ data[i]) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// The length counts the data alone, while the CRC covers type and data, hence start is taken after
// the length is written. An empty chunk has length 0 and a CRC over its four type bytes.
void putChunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    putBE32(out, std::uint32_t(data.size()));
    std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBE32(out, crc32(out.data() + start, out.size() - start));
}

}  // namespace

// The 24 bytes needed are 8 of signature, 4 of length, 4 of type and 4 for each side. Nothing past
// them is examined, and width and height stay untouched on failure. A side of 16384 passes, 16385
// does not.
bool Texture::readPNGSize(std::span<const std::uint8_t> png, int& width, int& height) {
    // Signature, then the IHDR chunk: length, "IHDR", width, height (big-endian).
    if (png.size() < 24 || !std::equal(kPngSignature.begin(), kPngSignature.end(), png.begin())) return false;
    if (std::memcmp(png.data() + 12, "IHDR", 4) != 0) return false;
    std::uint32_t w = readBE32(png.data() + 16), h = readBE32(png.data() + 20);
    if (w == 0 || h == 0 || w > kMaxSide || h > kMaxSide) return false;
    width = int(w);
    height = int(h);
    return true;
}

std::vector<std::uint8_t> encodePNG(int width, int height, int channels,
                                    std::span<const std::uint8_t> pixels) {
    const std::size_t rowBytes = std::size_t(width) * std::size_t(channels);
    // Scanlines top row first, each led by filter type 0.
    std::vector<std::uint8_t> raw;
    raw.reserve((rowBytes + 1) * std::size_t(height));
    // Memory holds the bottom row first and PNG wants the top one first, so the rows are walked
    // backwards.
    for (int y = height - 1; y >= 0; --y) {
        raw.push_back(0);
        const std::uint8_t* row = pixels.data() + rowBytes * std::size_t(y);
        raw.insert(raw.end(), row, row + rowBytes);
    }
    // zlib stream of stored blocks.
    std::vector<std::uint8_t> z{0x78, 0x01};
    std::size_t pos = 0;
    // A stored block has a 16-bit length, so 100000 bytes become blocks of 65535 and 34465, the
    // second marked last. Testing at the end gives even empty input one final block, which the
    // format requires.
    do {
        std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        // The length and then its complement go low byte first, unlike the big-endian numbers
        // elsewhere in a PNG: a length of 5 is written 05 00 FA FF.
        z.push_back(std::uint8_t(n));
        z.push_back(std::uint8_t(n >> 8));
        z.push_back(std::uint8_t(~n));
        z.push_back(std::uint8_t(~n >> 8));
        z.insert(z.end(), raw.begin() + std::ptrdiff_t(pos), raw.begin() + std::ptrdiff_t(pos + n));
        pos += n;
    } while (pos < raw.size());
    // Adler-32 over the uncompressed bytes, without the block headers; it closes the zlib stream
    // in big-endian order.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    putBE32(z, (b << 16) | a);

    std::vector<std::uint8_t> out(kPngSignature.begin(), kPngSignature.end());
    std::vector<std::uint8_t> ihdr;
    putBE32(ihdr, std::uint32_t(width));
    putBE32(ihdr, std::uint32_t(height));
    ihdr.push_back(8);                      // bits per channel
    ihdr.push_back(channels == 3 ? 2 : 6);  // colour type: RGB or RGBA
    ihdr.insert(ihdr.end(), {0, 0, 0});     // compression, filter, interlace
    putChunk(out, "IHDR", ihdr);
    putChunk(out, "IDAT", z);
    putChunk(out, "IEND", {});
    return out;
}

// Negative sizes become 0, so the byte counts computed from them cannot wrap to huge values.
Texture::Texture(std::string name, int width, int height, TextureFormat format)
    : name_(std::move(name)), width_(std::max(0, width)), height_(std::max(0, height)), format_(format) {}

std::shared_ptr<Texture> Texture::create(std::string name, int width, int height, TextureFormat format) {
    return std::make_shared<Texture>(std::move(name), width, height, format);
}

std::shared_ptr<Texture> Texture::fromPNG(std::string name, std::vector<std::uint8_t> png) {
    auto t = std::make_shared<Texture>(name);
    if (!t->loadImage(std::move(png))) return nullptr;
    return t;
}

// The header is checked before a member changes, which keeps the old picture whole on failure. The
// format becomes RGBA32 whatever colour type the PNG has.
bool Texture::loadImage(std::vector<std::uint8_t> png) {
    int w = 0, h = 0;
    if (!readPNGSize(png, w, h)) {
        Log::error("Texture '" + name_ + "': the data is not a PNG image");
        return false;
    }
    width_ = w;
    height_ = h;
    format_ = TextureFormat::RGBA32;
    png_ = std::move(png);
    pixels_.clear();
    return true;
}

// Kept PNG bytes win over pixels; a texture with a zero side and no such bytes gives an empty
// result.
std::vector<std::uint8_t> Texture::encodeToPNG() const {
    if (!png_.empty()) return png_;
    if (width_ == 0 || height_ == 0) return {};
    ensurePixels();
    return encodePNG(width_, height_, channels(), pixels_);
}

// Makes the buffer on first need, so a texture that is merely sized costs no pixel memory. A 2 by
// 2 RGB24 texture gets 12 zero bytes; in RGBA32 the zeros make alpha 0 too. A buffer of the right
// size is left alone.
void Texture::ensurePixels() const {
    std::size_t n = std::size_t(width_) * std::size_t(height_) * std::size_t(channels());
    if (pixels_.size() != n) pixels_.assign(n, 0);
}

std::span<const std::uint8_t> Texture::pixels() const {
    ensurePixels();
    return pixels_;
}

void Texture::setPixels(std::vector<std::uint8_t> data) {
    std::size_t n = std::size_t(width_) * std::size_t(height_) * std::size_t(channels());
    if (data.size() != n) {
        Log::error("Texture '" + name_ + "': pixel data of the wrong size");
        return;
    }
    pixels_ = std::move(data);
    png_.clear();  // the picture is no longer the one the bytes describe
}

// Fractions of the area are cut off, and an empty area or a capture of an unexpected size leaves
// the texture as it was. The buffer must exist before the loops write through its pointer.
void Texture::readPixels(const Rect& area, int destX, int destY) {
    int w = int(area.width), h = int(area.height);
    if (w <= 0 || h <= 0) return;
    std::vector<std::uint8_t> rgb = RenderSystem::current().captureRGB(int(area.x), int(area.y), w, h);
    if (rgb.size() != std::size_t(w) * std::size_t(h) * 3) return;
    ensurePixels();
    png_.clear();
    const int ch = channels();
    for (int y = 0; y < h; ++y) {
        int ty = destY + y;
        // Clips to the texture pixel by pixel: with a width of 4 and destX 2, source columns 0 and
        // 1 land and the rest are skipped.
        if (ty < 0 || ty >= height_) continue;
        for (int x = 0; x < w; ++x) {
            int tx = destX + x;
            if (tx < 0 || tx >= width_) continue;
            const std::uint8_t* src = rgb.data() + (std::size_t(y) * std::size_t(w) + std::size_t(x)) * 3;
            std::uint8_t* dst =
                pixels_.data() + (std::size_t(ty) * std::size_t(width_) + std::size_t(tx)) * std::size_t(ch);
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            // The capture has no alpha, so copied pixels are made opaque.
            if (ch == 4) dst[3] = 255;
        }
    }
}

}  // namespace engine
