/*
 * Finds resources by name, either among those declared in code or as files under the resources
 * folder. File lookups go through resolve, which checks the name, tries each extension in turn and
 * confirms that the real path is still under the root. Names not found are remembered once each,
 * while refused names are only logged. Configs are built on first load and then shared, and
 * textures read from disk join the declared ones.
 */
#include "engine/Resources.h"

#include <algorithm>
#include <array>

#include "engine/Files.h"
#include "engine/Log.h"

namespace engine {
namespace {

// The name as it can be shown in a log line.
std::string printable(std::string_view name) {
    std::string out;
    // The cast matters where char is signed: bytes of 0x80 and up would be negative and turn into
    // '?', spoiling UTF-8 names.
    for (char c : name) out += (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) ? '?' : c;
    return out;
}

// Why the name may not be looked up, or empty when it may.
std::string_view refusal(std::string_view name) {
    if (name.empty()) return "empty name";
    if (name.find('\0') != std::string_view::npos) return "NUL in name";
    if (name.find('\\') != std::string_view::npos) return "backslash in name";
    if (name.front() == '/' || std::filesystem::path(name).is_absolute()) return "absolute name";
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t slash = name.find('/', start);
        std::string_view seg =
            name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        // Compares whole segments: "a/../b" is refused, "a..b" is not.
        if (seg == "..") return "'..' in name";
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return {};
}

bool inside(const std::filesystem::path& root, const std::filesystem::path& p) {
    // Compares path components, not characters, so /data/res2 is not inside /data/res. The root
    // itself doesn't count as inside either.
    auto [r, q] = std::mismatch(root.begin(), root.end(), p.begin(), p.end());
    return r == root.end() && q != p.end();
}

}  // namespace

std::optional<std::filesystem::path> ResourceStore::resolve(std::string_view name,
                                                            std::span<const std::string_view> extensions) {
    if (auto why = refusal(name); !why.empty()) {
        Log::error("Resources: refused '" + printable(name) + "': " + std::string(why));
        return std::nullopt;
    }
    std::error_code ec;
    // The root is made canonical as well, since it is compared with canonical file paths; a
    // symbolic link in it would otherwise make every file look outside.
    const auto root = std::filesystem::canonical(Paths::resourcesPath(), ec);
    if (ec) {
        noteFailed(name);
        return std::nullopt;
    }
    for (std::string_view ext : extensions) {
        // Relies on refusal() having turned away absolute names, which would replace root here
        // instead of extending it.
        auto candidate = root / (std::string(name) + std::string(ext));
        if (!std::filesystem::is_regular_file(candidate, ec)) continue;
        auto real = std::filesystem::canonical(candidate, ec);
        if (ec) continue;
        if (!inside(root, real)) {
            Log::error("Resources: refused '" + printable(name) + "': it leads outside the resources folder");
            // Ends the search; later extensions are not tried.
            return std::nullopt;
        }
        return real;
    }
    noteFailed(name);
    return std::nullopt;
}

void ResourceStore::noteFailed(std::string_view name) {
    const std::string shown = printable(name);
    if (std::find(failedLoads_.begin(), failedLoads_.end(), shown) == failedLoads_.end())
        failedLoads_.push_back(shown);
}

std::optional<std::string> ResourceStore::loadText(std::string_view name) {
    static constexpr std::array<std::string_view, 3> kTextExtensions{".xml", ".txt", ".json"};
    auto path = resolve(name, kTextExtensions);
    if (!path) return std::nullopt;
    auto text = Files::readAll(*path);
    // A file that exists but can't be read counts as failed too.
    if (!text) noteFailed(name);
    return text;
}

bool ResourceStore::templateExists(std::string_view path) const {
    return Engine::current().hasTemplate(path);
}

std::shared_ptr<void> ResourceStore::loadConfig(std::string_view name, std::type_index type) {
    auto it = configs_.find(name);
    if (it == configs_.end()) return nullptr;
    Config& c = it->second;
    // load() casts from void without a check, so this comparison is what keeps the cast valid.
    if (c.type != type) {
        Log::warning("Resources: '" + std::string(name) + "' is not of the requested type");
        return nullptr;
    }
    // A factory that returns null is asked again on the next load.
    if (!c.object) c.object = c.factory();
    return c.object;
}

void ResourceStore::declareClip(std::string name, float length) {
    // The clip is made first because the next line moves name away.
    auto clip = AudioClip::make(name, length);
    clips_[std::move(name)] = std::move(clip);
}

AudioClipRef ResourceStore::clip(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

void ResourceStore::declareTexture(std::string name, int width, int height) {
    auto tex = Texture::create(name, width, height);
    textures_[std::move(name)] = std::move(tex);
}

void ResourceStore::declareTexture(std::string name, TextureRef texture) {
    textures_[std::move(name)] = std::move(texture);
}

TextureRef ResourceStore::texture(std::string_view name) {
    if (auto it = textures_.find(name); it != textures_.end()) return it->second;
    static constexpr std::array<std::string_view, 1> kPng{".png"};
    auto path = resolve(name, kPng);
    if (!path) return nullptr;
    auto bytes = Files::readAll(*path);
    if (!bytes) return nullptr;
    auto tex = Texture::fromPNG(std::string(name), std::vector<std::uint8_t>(bytes->begin(), bytes->end()));
    // Only a decoded texture is kept, so a failed name goes back to the folder on each call.
    if (tex) textures_.emplace(std::string(name), tex);
    return tex;
}

ResourceStore& Resources::store() {
    return Engine::current().service<ResourceStore>();
}

}  // namespace engine
