#pragma once
// Shipped resources, named by path without extension ("StringTables/english"). Text comes from
// the engine's resources folder and never from outside it: a name with a ".." segment, an
// absolute name, a backslash or a NUL is refused, and so is a file whose real path (after
// symbolic links) lies outside the folder. Templates, config assets, clips and textures are
// declared in code by each subsystem's registration. A missing name, or one of another kind,
// gives none.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Texture.h"

namespace engine {

class ResourceStore : public Service {
  public:
    // Looks for <name>.xml, then .txt, then .json.
    std::optional<std::string> loadText(std::string_view name);
    // The file <name><ext> for the first extension that exists inside the folder; a refused
    // name is logged.
    std::optional<std::filesystem::path> resolve(std::string_view name,
                                                 std::span<const std::string_view> extensions);

    bool templateExists(std::string_view path) const;
    // Every name looked up in the folder and not found there, in order, once each.
    const std::vector<std::string>& failedLoads() const { return failedLoads_; }

    // Config assets: one object per name and engine, made on first load.
    template <typename T>
    void registerConfig(std::string name, std::function<std::shared_ptr<T>()> factory) {
        configs_.insert_or_assign(
            std::move(name),
            Config{std::type_index(typeid(T)),
                   [f = std::move(factory)]() -> std::shared_ptr<void> { return f(); }, nullptr});
    }
    template <typename T>
    std::shared_ptr<T> load(std::string_view name) {
        return std::static_pointer_cast<T>(loadConfig(name, std::type_index(typeid(T))));
    }
    bool hasConfig(std::string_view name) const { return configs_.find(name) != configs_.end(); }

    void declareClip(std::string name, float length);
    AudioClipRef clip(std::string_view name) const;
    void declareTexture(std::string name, int width, int height);
    void declareTexture(std::string name, TextureRef texture);
    // A declared texture, else <name>.png from the folder (loaded once).
    TextureRef texture(std::string_view name);

  private:
    struct Config {
        std::type_index type;
        std::function<std::shared_ptr<void>()> factory;
        std::shared_ptr<void> object;
    };
    std::shared_ptr<void> loadConfig(std::string_view name, std::type_index type);

    void noteFailed(std::string_view name);

    std::vector<std::string> failedLoads_;
    std::map<std::string, Config, std::less<>> configs_;
    std::map<std::string, AudioClipRef, std::less<>> clips_;
    std::map<std::string, TextureRef, std::less<>> textures_;
};

// Engine-style facade over the current engine's resources.
class Resources {
  public:
    static ResourceStore& store();
    static std::optional<std::string> loadText(std::string_view name) { return store().loadText(name); }
    static bool templateExists(std::string_view path) { return store().templateExists(path); }
    template <typename T>
    static void registerConfig(std::string name, std::function<std::shared_ptr<T>()> factory) {
        store().registerConfig<T>(std::move(name), std::move(factory));
    }
    template <typename T>
    static std::shared_ptr<T> load(std::string_view name) {
        return store().load<T>(name);
    }
    static void declareClip(std::string name, float length) { store().declareClip(std::move(name), length); }
    static AudioClipRef clip(std::string_view name) { return store().clip(name); }
    static void declareTexture(std::string name, int w, int h) {
        store().declareTexture(std::move(name), w, h);
    }
    static TextureRef texture(std::string_view name) { return store().texture(name); }
};

}  // namespace engine
