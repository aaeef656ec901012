/*
 * Turns shader property names into small integer ids and reads material and global values by those
 * ids. One process-wide table hands out the ids, and the value maps of Material and ShaderGlobals
 * are keyed by them, so an id means the same property in both. The getters never insert: a
 * property that was not set reads as a fixed default.
 */
#include "engine/Material.h"

#include <vector>

namespace engine {
namespace {

// Property ids live for the whole process (code resolves them once into statics), so this
// table is deliberately not reset between engines.
struct PropertyTable {
    std::map<std::string, int, std::less<>> ids;
    std::vector<std::string> names;
};

PropertyTable& properties() {
    static PropertyTable t;
    return t;
}

}  // namespace

Shader Shader::find(std::string_view name) {
    return Shader(std::string(name));
}

int Shader::propertyToID(std::string_view name) {
    PropertyTable& t = properties();
    if (auto it = t.ids.find(name); it != t.ids.end()) return it->second;
    // The id is the name's index in the vector: the first name gets 0, the next 1. Removing or
    // reordering names would break ids already handed out.
    int id = int(t.names.size());
    t.names.emplace_back(name);
    t.ids.emplace(std::string(name), id);
    return id;
}

const std::string& Shader::propertyName(int id) {
    static const std::string none;
    const PropertyTable& t = properties();
    // Negative ids and ids not yet handed out give the empty string.
    return id >= 0 && std::size_t(id) < t.names.size() ? t.names[std::size_t(id)] : none;
}

// ---------------------------------------------------------------- ShaderGlobals

ShaderGlobals& ShaderGlobals::current() {
    return Engine::current().service<ShaderGlobals>();
}

Color ShaderGlobals::getColor(int id) const {
    auto it = colors_.find(id);
    // An unset global colour is transparent black, while an unset material colour is opaque white.
    return it == colors_.end() ? Color{0, 0, 0, 0} : it->second;
}
float ShaderGlobals::getFloat(int id) const {
    auto it = floats_.find(id);
    return it == floats_.end() ? 0.0f : it->second;
}
Vec4 ShaderGlobals::getVector(int id) const {
    auto it = vectors_.find(id);
    return it == vectors_.end() ? Vec4(0.0f) : it->second;
}

// ---------------------------------------------------------------- Material

Material::Material(std::string name, Shader shader) : name_(std::move(name)), shader_(std::move(shader)) {}

std::shared_ptr<Material> Material::create(std::string name, Shader shader) {
    return std::make_shared<Material>(std::move(name), std::move(shader));
}

std::shared_ptr<Material> Material::clone() const {
    // Copies the property maps too, so later changes to the clone's entries leave the original's
    // alone. Cloning "Rock" gives "Rock (Instance)", and cloning that adds the suffix again.
    auto m = std::make_shared<Material>(*this);
    m->name_ = name_ + " (Instance)";
    return m;
}

int Material::colorId() {
    // Resolved on the first call and then reused, which is valid only because the table outlives
    // every engine.
    static const int id = Shader::propertyToID("_Color");
    return id;
}
int Material::mainTexId() {
    static const int id = Shader::propertyToID("_MainTex");
    return id;
}

Color Material::getColor(int id) const {
    auto it = colors_.find(id);
    return it == colors_.end() ? Color{1, 1, 1, 1} : it->second;
}
float Material::getFloat(int id) const {
    auto it = floats_.find(id);
    return it == floats_.end() ? 0.0f : it->second;
}
Vec4 Material::getVector(int id) const {
    auto it = vectors_.find(id);
    return it == vectors_.end() ? Vec4(0.0f) : it->second;
}
TextureRef Material::getTexture(int id) const {
    auto it = textures_.find(id);
    return it == textures_.end() ? nullptr : it->second;
}
Vec2 Material::getTextureOffset(int id) const {
    auto it = offsets_.find(id);
    return it == offsets_.end() ? Vec2(0.0f) : it->second;
}

bool Material::hasProperty(int id) const {
    // Tells a stored value from a default: a float stored as 0 counts here, though getFloat()
    // reads 0 either way. A texture offset alone is enough.
    return colors_.count(id) || floats_.count(id) || vectors_.count(id) || textures_.count(id) ||
           offsets_.count(id);
}

}  // namespace engine
