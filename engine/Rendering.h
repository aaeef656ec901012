#pragma once
// Recorded rendering state: render and quality settings, renderers, lights, cameras, level of
// detail groups, terrains and text meshes, plus the render phase (camera hooks, "drawn"
// marks) and the optional hook a real renderer can attach to.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/ActiveList.h"
#include "engine/Engine.h"
#include "engine/Enum.h"
#include "engine/Material.h"
#include "engine/Math.h"
#include "engine/Screen.h"
#include "engine/Texture.h"

namespace engine {

class RenderSettings : public Service {
  public:
    static RenderSettings& current();

    bool fog = false;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogStartDistance = 0.0f;  // units
    float fogEndDistance = 300.0f;  // units
    Color ambientLight{0.2f, 0.2f, 0.2f, 1.0f};
    float ambientIntensity = 1.0f;
};

class QualitySettings : public Service {
  public:
    static QualitySettings& current();

    // Levels of detail below this one are never used (0 = all).
    int maximumLODLevel = 0;

    int qualityLevel() const { return level_; }
    void setQualityLevel(int level);  // clamped to the known levels
    void increaseLevel() { setQualityLevel(level_ + 1); }
    void decreaseLevel() { setQualityLevel(level_ - 1); }
    int levelCount() const { return count_; }
    // The number of levels; the current level is clamped into it.
    void setLevelCount(int n);

  private:
    int count_ = 6;
    int level_ = 5;
};

// Draws a mesh with materials. Materials are shared until material() is asked for, which
// gives this renderer its own copy (once).
class Renderer : public Component {
    HF_COMPONENT(Renderer, Component)
    Renderer();
    ~Renderer() override;
    std::uint8_t engineLists() const override;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);

    MaterialRef sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front(); }
    void setSharedMaterial(MaterialRef m);
    const std::vector<MaterialRef>& sharedMaterials() const { return materials_; }
    void setSharedMaterials(std::vector<MaterialRef> ms);
    // This renderer's own copy of its first material, made on first use.
    MaterialRef material();
    // Makes m this renderer's own material (no copy is made of it later).
    void setMaterial(MaterialRef m);
    // Own copies of every material.
    const std::vector<MaterialRef>& materials();
    bool hasOwnMaterial(std::size_t slot = 0) const { return slot < own_.size() && own_[slot]; }

    std::string meshName;

    // Drawn in the latest render phase.
    bool isVisible() const { return visible_; }
    // Drawn at least once.
    bool wasDrawn() const { return drawn_; }

  private:
    friend class RenderSystem;
    bool enabled_ = true;
    bool visible_ = false;
    bool drawn_ = false;
    std::vector<MaterialRef> materials_;
    std::vector<bool> own_;
};

HF_ENUM(LightType, int, Spot, Directional, Point)

class Light : public Behaviour {
    HF_COMPONENT(Light, Behaviour)
    Light();
    ~Light() override;

    LightType type = LightType::Point;
    float intensity = 1.0f;
    float range = 10.0f;      // units
    float spotAngle = 30.0f;  // degrees
    Color color{1, 1, 1, 1};
};

HF_ENUM(CameraClearFlags, int, Skybox = 1, SolidColor = 2, Depth = 3, Nothing = 4)
HF_ENUM(RenderingPath, int, UsePlayerSettings = -1, VertexLit = 0, Forward = 1, DeferredShading = 3)
HF_ENUM(DepthTextureMode, int, None = 0, Depth = 1, DepthNormals = 2)

class Camera : public Behaviour {
    HF_COMPONENT(Camera, Behaviour)
    Camera();
    ~Camera() override;

    // The first enabled camera tagged "MainCamera" (in creation order); null when none.
    static Camera* main();
    // Enabled cameras on active objects, by depth.
    static std::vector<Camera*> allCameras();

    float depth = 0.0f;
    bool orthographic = false;
    float orthographicSize = 5.0f;  // half the view height, units
    float fieldOfView = 60.0f;      // degrees, vertical
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.0f;
    CameraClearFlags clearFlags = CameraClearFlags::Skybox;
    Color backgroundColor{0.19f, 0.3f, 0.47f, 0.0f};
    std::uint32_t cullingMask = 0xFFFFFFFFu;  // one bit per object layer
    RenderingPath renderingPath = RenderingPath::UsePlayerSettings;
    DepthTextureMode depthTextureMode = DepthTextureMode::None;
    Rect rect{0, 0, 1, 1};  // viewport, in screen proportions

    int pixelWidth() const;
    int pixelHeight() const;
    // Width over height: set, or from the pixel size.
    float aspect() const;
    void setAspect(float a) { aspect_ = a; }
    void resetAspect() { aspect_ = 0; }
    bool sees(int layer) const { return layer >= 0 && layer < 32 && (cullingMask >> layer) & 1u; }

  private:
    float aspect_ = 0;  // 0: from the pixel size
};

// Renderers of each level, finest first.
class LODGroup : public Component {
    HF_COMPONENT(LODGroup, Component)
    struct LOD {
        float screenRelativeTransitionHeight = 0;
        std::vector<Ref<Renderer>> renderers;
    };
    std::vector<LOD> lods;
    int lodCount() const { return int(lods.size()); }
    // The level objects are the group's children.
    const std::vector<Transform*>& children() const { return transform().children(); }
};

struct DetailPrototype {
    TextureRef prototypeTexture;
    Color healthyColor{1, 1, 1, 1};
    Color dryColor{1, 1, 1, 1};
};

// Terrain data is a shared asset; copy() gives an instance that can change alone.
class TerrainData {
  public:
    std::string name;
    std::vector<DetailPrototype> detailPrototypes;
    float wavingGrassSpeed = 0.5f;
    float wavingGrassAmount = 0.5f;
    float wavingGrassStrength = 0.5f;
    Color wavingGrassTint{0.7f, 0.6f, 0.5f, 1.0f};

    std::shared_ptr<TerrainData> copy() const { return std::make_shared<TerrainData>(*this); }
};

class Terrain : public Behaviour {
    HF_COMPONENT(Terrain, Behaviour)
    std::shared_ptr<TerrainData> terrainData;
    bool collectDetailPatches = true;
};

class TextMesh : public Component {
    HF_COMPONENT(TextMesh, Component)
    std::string text;
    Color color{1, 1, 1, 1};
};

// ---------------------------------------------------------------- render phase

// What one camera draws this frame.
struct CameraView {
    const Camera* camera = nullptr;
    Mat4 worldToCamera{1.0f};
    struct Item {
        const Renderer* renderer;
        Mat4 localToWorld;
        const std::string* meshName;
        const std::vector<MaterialRef>* materials;
    };
    std::vector<Item> items;
};

// A read-only picture of the frame for a real renderer. Settings and globals are live, so a
// camera's onPreRender changes (fog for one camera) are seen while that camera draws.
struct RenderView {
    std::vector<CameraView> cameras;  // by depth
    std::vector<const Light*> lights;
    const RenderSettings* renderSettings = nullptr;
    const ShaderGlobals* shaderGlobals = nullptr;
    int screenWidth = 0;
    int screenHeight = 0;
};

class RenderHook {
  public:
    virtual ~RenderHook() = default;
    // Once per enabled camera, in depth order, between its onPreRender and onPostRender.
    virtual void renderCamera(const RenderView& view, const CameraView& camera) = 0;
    // RGB pixels of a screen area (origin bottom left, bottom row first, width*height*3 bytes);
    // false leaves the capture black.
    virtual bool capture(int x, int y, int width, int height, std::vector<std::uint8_t>& rgb) {
        (void)x, (void)y, (void)width, (void)height, (void)rgb;
        return false;
    }
};

class RenderSystem : public Service {
  public:
    RenderSystem();
    static RenderSystem& current();

    void renderPhase() override;

    // The hook is not owned; detach it (null) before it goes away.
    void setHook(RenderHook* hook) { hook_ = hook; }
    RenderHook* hook() const { return hook_; }

    // RGB pixels of the screen area: black, or the hook's picture.
    std::vector<std::uint8_t> captureRGB(int x, int y, int width, int height);
    // The same as an RGB texture.
    TextureRef captureScreen(int x, int y, int width, int height);

    std::int64_t framesRendered() const { return frames_; }
    const std::vector<Camera*>& cameras() const { return cameras_; }
    const std::vector<Renderer*>& renderers() const { return renderers_; }
    const std::vector<Light*>& lights() const { return lights_; }

    // Components register themselves while they exist.
    void add(Renderer* r) { renderers_.push_back(r); }
    void add(Camera* c) { cameras_.push_back(c); }
    void add(Light* l) { lights_.push_back(l); }
    void remove(Renderer* r);
    // A renderer whose drawing may have changed (switched, its object switched, destroyed):
    // the next marking looks at it again. Only such renderers cost a marking anything.
    void noteChange(Renderer& r) { changed_.insert(r.instanceId(), &r); }
    void remove(Camera* c) { std::erase(cameras_, c); }
    void remove(Light* l) { std::erase(lights_, l); }

    // Enabled cameras on active objects, by depth then creation (reuses a buffer).
    const std::vector<Camera*>& activeCameras();

  private:
    void markDrawn();
    void buildView();
    static void callOnObject(GameObject& g, void (Behaviour::*hook)(), const char* name);

    RenderHook* hook_ = nullptr;
    RenderSettings* settings_;
    ShaderGlobals* globals_;
    ScreenState* screen_;
    std::vector<Renderer*> renderers_;
    std::vector<Camera*> cameras_;
    std::vector<Light*> lights_;
    std::vector<Camera*> activeScratch_;
    ActiveList<std::uint64_t, Renderer> changed_;  // by creation, for the next marking
    RenderView view_;
    std::int64_t frames_ = 0;
};

}  // namespace engine
