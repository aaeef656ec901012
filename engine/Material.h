/*
 * Records shader parameters as plain data instead of talking to a graphics device.
 * Shader::propertyToID turns a property name into an int, and both ShaderGlobals and Material keep
 * their values in ordered maps under that int, one map for each value type. The overloads that
 * take a name only do this conversion and then forward to the overload that takes an id. The const
 * map accessors let other code walk everything that was set, in order of id.
 */
#pragma once
// Shaders by name, shader property ids, global shader values and materials (recorded state).
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/Texture.h"

namespace engine {

// A shader is known by its name only; there is nothing to compile.
class Shader {
  public:
    // Leaves the name empty, which is exactly the state valid() reports as false.
    Shader() = default;
    // The shader of that name; an empty name finds none.
    static Shader find(std::string_view name);
    // Stable for the whole process: the same name always gives the same id.
    static int propertyToID(std::string_view name);
    static const std::string& propertyName(int id);

    const std::string& name() const { return name_; }
    bool valid() const { return !name_.empty(); }
    // Explicit, so a shader can be tested in an if but does not turn into a number in arithmetic
    // or comparisons by accident.
    explicit operator bool() const { return valid(); }
    friend bool operator==(const Shader&, const Shader&) = default;

  private:
    // Private, so outside code cannot make a named shader directly: it gets one through a member
    // such as find, or copies one it has.
    explicit Shader(std::string n) : name_(std::move(n)) {}
    std::string name_;
};

// Values every shader can read, by property id.
class ShaderGlobals : public Service {
  public:
    static ShaderGlobals& current();

    // A second write to the same id replaces the first. Nothing in this class removes an entry, so
    // hasColor(id) stays true from then on, even when the stored colour is all zeros.
    void setColor(int id, const Color& c) { colors_[id] = c; }
    void setFloat(int id, float v) { floats_[id] = v; }
    void setVector(int id, const Vec4& v) { vectors_[id] = v; }
    // Every call by name repeats the lookup in propertyToID. Code that writes the same property
    // often can keep the id and call the other overload.
    void setColor(std::string_view name, const Color& c) { setColor(Shader::propertyToID(name), c); }
    void setFloat(std::string_view name, float v) { setFloat(Shader::propertyToID(name), v); }
    void setVector(std::string_view name, const Vec4& v) { setVector(Shader::propertyToID(name), v); }

    // Unset values read as zero (transparent black for colours).
    Color getColor(int id) const;
    float getFloat(int id) const;
    Vec4 getVector(int id) const;
    Color getColor(std::string_view name) const { return getColor(Shader::propertyToID(name)); }
    float getFloat(std::string_view name) const { return getFloat(Shader::propertyToID(name)); }
    Vec4 getVector(std::string_view name) const { return getVector(Shader::propertyToID(name)); }
    // Tells a colour that was set to zero from one that was not set, which getColor alone cannot
    // do.
    bool hasColor(int id) const { return colors_.count(id) != 0; }
    bool hasFloat(int id) const { return floats_.count(id) != 0; }

    // A reference to the live map, not a snapshot: later calls to setColor show through it.
    const std::map<int, Color>& colors() const { return colors_; }
    const std::map<int, float>& floats() const { return floats_; }
    const std::map<int, Vec4>& vectors() const { return vectors_; }

  private:
    // The maps are independent, so one id can hold a colour, a float and a vector at the same
    // time, and setting one leaves the others alone.
    std::map<int, Color> colors_;
    std::map<int, float> floats_;
    std::map<int, Vec4> vectors_;
};

// A material: shared between renderers until one asks for its own copy.
class Material {
  public:
    explicit Material(std::string name = "Material", Shader shader = {});
    // Every holder of the returned pointer sees the same values. A change meant for one holder
    // only has to be made on a clone().
    static std::shared_ptr<Material> create(std::string name = "Material", Shader shader = {});
    // An own copy, named "<name> (Instance)".
    std::shared_ptr<Material> clone() const;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const Shader& shader() const { return shader_; }
    // Replaces only the shader. The recorded colours, floats, vectors, textures and offsets stay,
    // whether or not the new shader uses them.
    void setShader(Shader s) { shader_ = std::move(s); }

    // The usual names: colour "_Color", main texture "_MainTex" (and its offset).
    Color color() const { return getColor(colorId()); }
    // Writes to the same colors_ map as the general setter, under colorId(), so color() finds it
    // again through getColor(colorId()).
    void setColor(const Color& c) { setColor(colorId(), c); }
    TextureRef mainTexture() const { return getTexture(mainTexId()); }
    void setMainTexture(TextureRef t) { setTexture(mainTexId(), std::move(t)); }
    Vec2 mainTextureOffset() const { return getTextureOffset(mainTexId()); }
    void setMainTextureOffset(const Vec2& o) { setTextureOffset(mainTexId(), o); }

    void setColor(int id, const Color& c) { colors_[id] = c; }
    void setFloat(int id, float v) { floats_[id] = v; }
    void setVector(int id, const Vec4& v) { vectors_[id] = v; }
    void setTexture(int id, TextureRef t) { textures_[id] = std::move(t); }
    // The offset has its own map under the texture's id. It can be set before there is a texture,
    // and replacing the texture keeps it.
    void setTextureOffset(int id, const Vec2& o) { offsets_[id] = o; }
    void setColor(std::string_view name, const Color& c) { setColor(Shader::propertyToID(name), c); }
    void setFloat(std::string_view name, float v) { setFloat(Shader::propertyToID(name), v); }
    void setVector(std::string_view name, const Vec4& v) { setVector(Shader::propertyToID(name), v); }
    void setTexture(std::string_view name, TextureRef t) {
        setTexture(Shader::propertyToID(name), std::move(t));
    }
    void setTextureOffset(std::string_view name, const Vec2& o) {
        setTextureOffset(Shader::propertyToID(name), o);
    }

    // Unset properties read as zero, none, or white for colours.
    Color getColor(int id) const;
    float getFloat(int id) const;
    Vec4 getVector(int id) const;
    TextureRef getTexture(int id) const;
    Vec2 getTextureOffset(int id) const;
    Color getColor(std::string_view name) const { return getColor(Shader::propertyToID(name)); }
    float getFloat(std::string_view name) const { return getFloat(Shader::propertyToID(name)); }
    Vec4 getVector(std::string_view name) const { return getVector(Shader::propertyToID(name)); }
    TextureRef getTexture(std::string_view name) const { return getTexture(Shader::propertyToID(name)); }
    Vec2 getTextureOffset(std::string_view name) const {
        return getTextureOffset(Shader::propertyToID(name));
    }
    bool hasProperty(int id) const;
    bool hasProperty(std::string_view name) const { return hasProperty(Shader::propertyToID(name)); }

    // These accessors return the live maps by reference, so they must not be used after the
    // material is gone.
    const std::map<int, Color>& colors() const { return colors_; }
    const std::map<int, float>& floats() const { return floats_; }
    const std::map<int, Vec4>& vectors() const { return vectors_; }
    const std::map<int, TextureRef>& textures() const { return textures_; }
    const std::map<int, Vec2>& textureOffsets() const { return offsets_; }

  private:
    static int colorId();
    static int mainTexId();

    std::string name_;
    Shader shader_;
    std::map<int, Color> colors_;
    std::map<int, float> floats_;
    std::map<int, Vec4> vectors_;
    std::map<int, TextureRef> textures_;
    std::map<int, Vec2> offsets_;
};

using MaterialRef = std::shared_ptr<Material>;

}  // namespace engine
