/*
 * Fetches profile pictures and puts them onto a mesh renderer, a sprite renderer or a material.
 * Requests by id for renderers try the disc cache first and fall back to the network, while those
 * for materials go straight to the network. The work runs in routines spread over frames, so a
 * target can vanish while one waits; Target holds its object weakly and is checked again after the
 * waits. A picture downloaded by id is written back to the cache, where the file's date decides
 * how long it is used.
 */
#include "engagement/FacebookPhotos.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <system_error>

#include "core/util/DateTime.h"
#include "engagement/FacebookFriendInfo.h"
#include "engagement/FacebookPlugin.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "platform/SocialNetwork.h"

namespace {
using hf::platform::SocialNetwork;
using hf::platform::SocialTransfer;

constexpr std::int64_t kDayMillis = 24LL * 3600 * 1000;

std::int64_t nowMillis() {
    // The clock gives whole seconds; they are scaled to milliseconds to match the file times used
    // in DateCheck and SaveTexture.
    return hf::Clock::current().utcNow().secondsSinceEpoch() * 1000;
}

// An empty result means success. The transfer's own error text wins over the status, and without
// one a status of 400 or more counts as failure, so 404 gives "HTTP 404".
std::string failure(const hf::platform::SocialReply& reply) {
    if (!reply.error.empty()) return reply.error;
    if (reply.status >= 400) return "HTTP " + std::to_string(reply.status);
    return {};
}

// A copy gives each target its own texture object, so a change made through one target does not
// reach the shared avatar.
engine::TextureRef defaultAvatarCopy() {
    auto copy = std::make_shared<engine::Texture>(*FriendInfo::DefaultAvatar());
    copy->setName("default_avatar");
    return copy;
}
}  // namespace

// ---- targets

bool FacebookPhotos::Target::alive() const {
    // The flags are tested before the material because a renderer or sprite target leaves the
    // material pointer empty, and an empty weak pointer reads as expired.
    if (isRenderer) return bool(renderer);
    if (isSprite) return bool(sprite);
    return !material.expired();
}

void FacebookPhotos::Target::enable() const {
    if (isRenderer && renderer) renderer->setEnabled(true);
}

void FacebookPhotos::Target::put(const engine::TextureRef& texture) const {
    if (isRenderer && renderer) renderer->material()->setMainTexture(texture);
    if (isSprite && sprite) sprite->sprite = texture->name();
    if (auto m = material.lock()) m->setMainTexture(texture);
}

// ---- entry operations

std::string FacebookPhotos::PictureQuery(const std::string& id) {
    // The id goes into the address unescaped, so it must have passed IsValidGraphId first. With
    // redirect=false the service answers with JSON that holds the picture's address instead of the
    // picture itself, and GetTexture relies on that.
    return SocialNetwork::current().settings.graphEndpoint + "/" + id +
           "/picture?type=square&&width=64&height=64&redirect=false";
}

std::string FacebookPhotos::GetFileName(const std::string& id) const {
    // The empty name is how callers learn that an id was refused. TEXPATH brings its own slash, so
    // id 123 gives the data path followed by /fb123.png.
    if (!FacebookPlugin::IsValidGraphId(id)) return {};
    return engine::Paths::persistentDataPath().string() + TEXPATH + id + ".png";
}

void FacebookPhotos::fromCacheOrDownload(const std::string& id, Target target) {
    // Recorded before the checks, so empty and refused ids appear in the list too.
    requests.push_back(id);
    if (id.empty()) {
        engine::Log::info("Unable to find a facebook id for target");
        return;
    }
    const std::string file = GetFileName(id);
    if (file.empty()) {
        engine::Log::error("FacebookPhotos: refused a user id that is not a graph id");
        return;
    }
    // A file that is missing, too old or has no readable date goes to the download, which
    // overwrites it on success.
    if (engine::Files::exists(file) && DateCheck(file)) {
        engine::Log::info("FacebookPhotos found texture");
        startRoutine(GetTextureFromDisc(id, std::move(target)), "GetTextureFromDisc");
        return;
    }
    startRoutine(GetTexture(id, std::move(target)), "GetTexture");
}

void FacebookPhotos::GetPhotoIntoRenderer(const std::string& id, engine::Renderer* renderer) {
    Target t;
    t.isRenderer = true;
    t.renderer = renderer;
    fromCacheOrDownload(id, std::move(t));
}

void FacebookPhotos::GetPhotoIntoRenderer(const std::string& id, engine::SpriteRenderer* renderer) {
    Target t;
    t.isSprite = true;
    t.sprite = renderer;
    fromCacheOrDownload(id, std::move(t));
}

void FacebookPhotos::GetPhotoIntoMaterial(const std::string& id, const engine::MaterialRef& material) {
    requests.push_back(id);
    if (!FacebookPlugin::IsValidGraphId(id)) {
        engine::Log::error("FacebookPhotos: refused a user id that is not a graph id");
        return;
    }
    Target t;
    t.isMaterial = true;
    t.material = material;
    startRoutine(GetTexture(id, std::move(t)), "SetTexture");
}

void FacebookPhotos::GetPhotoIntoMaterial(FriendInfo& info) {
    if (info.IsSilhouette || !info.ProfilePic || !info.ProfilePicURL) return;
    if (!FacebookPlugin::IsAcceptedPictureAddress(*info.ProfilePicURL)) {
        engine::Log::error("FacebookPhotos: refused a picture address that is not https");
        return;
    }
    // The routine gets its own copy of the address and a weak pointer to the material, so the
    // friend record may go away while the download runs.
    startRoutine(SetTextureFromFriend(*info.ProfilePicURL, info.ProfilePic), "SetTextureFromFriend");
}

// ---- the cache

bool FacebookPhotos::DateCheck(const std::string& file) const {
    const std::optional<std::int64_t> written = engine::Files::lastWriteUtc(file);
    if (!written) return false;
    // Integer division drops the part day: with refreshDays at 7, a file 6 days and 23 hours old
    // has age 6 and is used, while one exactly 7 days old is fetched again.
    const std::int64_t age = (nowMillis() - *written) / kDayMillis;
    engine::Log::info("Facebook photo was saved " + std::to_string(age) + " days ago");
    return age < refreshDays;
}

void FacebookPhotos::SaveTexture(const std::string& id, const engine::Texture& texture) {
    const std::string path = GetFileName(id);
    if (path.empty()) return;
    const std::vector<std::uint8_t> png = texture.encodeToPNG();
    if (!engine::Files::writeAll(path,
                                 std::string_view(reinterpret_cast<const char*>(png.data()), png.size())))
        return;
    // The cache date follows the game's clock, so an injected date ages the files it wrote.
    std::error_code ec;
    const std::chrono::sys_time<std::chrono::milliseconds> now{std::chrono::milliseconds(nowMillis())};
    // With the error code passed in, a failure to set the date does not throw; the file then keeps
    // the time the write gave it.
    std::filesystem::last_write_time(path, std::chrono::file_clock::from_sys(now), ec);
    engine::Log::info("Saved texture to file: " + path + " with size: " + std::to_string(png.size()));
}

// ---- the routines

engine::Routine FacebookPhotos::GetTextureFromDisc(std::string id, Target target) {
    const std::string path = GetFileName(id);
    engine::Log::info("Retrieving Facebook Texture at file://" + path);
    co_await engine::nextFrame();
    const std::optional<std::string> bytes = engine::Files::readAll(path);
    engine::TextureRef texture =
        bytes ? engine::Texture::fromPNG("profile:" + id,
                                         std::vector<std::uint8_t>(bytes->begin(), bytes->end()))
              : nullptr;
    // Covers both a failed read and bytes that do not decode as PNG. The target moves on to the
    // download, so this routine must not touch it afterwards.
    if (!texture) {
        // An unreadable cache file is fetched again.
        startRoutine(GetTexture(std::move(id), std::move(target)), "GetTexture");
        co_return;
    }
    engine::Log::info("Texture size: " + std::to_string(texture->width()) + " x " +
                      std::to_string(texture->height()));
    // The target was last known to exist before the frame's wait, so it is checked again before
    // use.
    if (!target.alive()) {
        engine::Log::info("Renderer is null");
        co_return;
    }
    target.enable();
    target.put(texture);
}

// Works in two requests: the first gets JSON describing the picture, the second the picture
// itself. A failure in either ends the routine with the target's texture and the cache file as
// they were.
engine::Routine FacebookPhotos::GetTexture(std::string id, Target target) {
    const std::string query = PictureQuery(id);
    engine::Log::info("Retrieving Facebook image JSON at " + query);
    const std::shared_ptr<SocialTransfer> answer = SocialNetwork::current().Get(query);
    while (!answer->isDone()) co_await engine::nextFrame();
    if (const std::string error = failure(answer->reply()); !error.empty()) {
        engine::Log::info("Facebook photo query failed: " + error);
        co_return;
    }
    // The reply's length only: bodies stay out of the log.
    engine::Log::info("Retrieved facebook text: " + std::to_string(answer->reply().body.size()) + " bytes");
    // The last argument turns parse exceptions off. A malformed body gives a value that is not an
    // object, so data becomes an empty object, with no silhouette flag and an empty address.
    const nlohmann::json reply = nlohmann::json::parse(answer->reply().body, nullptr, false);
    const nlohmann::json data = reply.is_object() && reply.contains("data") && reply["data"].is_object()
                                    ? reply["data"]
                                    : nlohmann::json::object();
    bool silhouette = false;
    for (const auto& [key, value] : data.items()) {
        if (key != "is_silhouette") continue;
        // A JSON boolean dumps as "true", so booleans and the strings "true" and "True" all pass
        // the same test.
        const std::string shown = value.is_string() ? value.get<std::string>() : value.dump();
        if (shown == "True" || shown == "true") {
            silhouette = true;
            engine::Log::info("Facebook picture is default silhouette");
        }
    }
    if (!target.alive()) co_return;
    target.enable();
    // Leaving here skips SaveTexture, so the next request asks the service again and picks up a
    // picture the user has added since.
    if (silhouette) {
        target.put(defaultAvatarCopy());
        co_return;
    }
    const std::string url =
        data.contains("url") && data["url"].is_string() ? data["url"].get<std::string>() : "";
    if (!FacebookPlugin::IsAcceptedPictureAddress(url)) {
        engine::Log::error("FacebookPhotos: refused a picture address that is not https");
        co_return;
    }
    const std::shared_ptr<SocialTransfer> picture = SocialNetwork::current().Get(url);
    while (!picture->isDone()) co_await engine::nextFrame();
    if (const std::string error = failure(picture->reply()); !error.empty()) {
        engine::Log::info("Facebook photo download failed: " + error);
        co_return;
    }
    const std::string& body = picture->reply().body;
    engine::TextureRef texture =
        engine::Texture::fromPNG("profile:" + id, std::vector<std::uint8_t>(body.begin(), body.end()));
    if (!texture) co_return;
    // The second wait may have outlived the target. The picture is saved either way, so a finished
    // download still serves later requests for this id.
    if (target.alive()) target.put(texture);
    SaveTexture(id, *texture);
}

engine::Routine FacebookPhotos::SetTextureFromFriend(std::string url,
                                                     std::weak_ptr<engine::Material> material) {
    const std::shared_ptr<SocialTransfer> picture = SocialNetwork::current().Get(url);
    while (!picture->isDone()) co_await engine::nextFrame();
    if (const std::string error = failure(picture->reply()); !error.empty()) {
        engine::Log::info("Facebook photo query failed: " + error);
        co_return;
    }
    const std::string& body = picture->reply().body;
    engine::TextureRef texture =
        engine::Texture::fromPNG("friend picture", std::vector<std::uint8_t>(body.begin(), body.end()));
    // Locked after the wait, so the download does not keep the material alive; from here the
    // strong pointer holds it until the texture is set.
    auto target = material.lock();
    if (!texture || !target) co_return;
    texture->wrapMode = engine::TextureWrapMode::Repeat;
    target->setMainTexture(texture);
}
