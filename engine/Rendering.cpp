/*
 * Keeps the lists of live renderers, lights and cameras and runs the render phase over them.
 * Components enter their list when constructed and leave it when destroyed. Each phase sorts the
 * active cameras, builds a view if a hook is attached, then goes camera by camera: onPreRender,
 * the hook, onPostRender. Renderer visibility is settled once per phase from the renderers noted
 * as changed, not from the whole list. The same hook supplies screen captures, which are black
 * without it.
 */
#include "engine/Rendering.h"

#include <algorithm>

#include "engine/Log.h"

namespace engine {
namespace {

constexpr int kMaxCaptureSide = 1 << 14;

template <typename T>
void unregister(T* self) {
    // A component can be destroyed when no engine is current, or when the engine has no render
    // system; then there is no list to leave.
    if (!Engine::hasCurrent()) return;
    if (auto* rs = Engine::current().findService<RenderSystem>()) rs->remove(self);
}

// Marking and view building share this test, so both agree on what counts as drawn.
bool drawable(const Renderer& r) {
    return r.enabled() && !r.destroyPending() && r.gameObject().activeInHierarchy();
}

}  // namespace

RenderSettings& RenderSettings::current() {
    return Engine::current().service<RenderSettings>();
}

// ---------------------------------------------------------------- QualitySettings

QualitySettings& QualitySettings::current() {
    return Engine::current().service<QualitySettings>();
}

void QualitySettings::setQualityLevel(int level) {
    level_ = std::clamp(level, 0, count_ - 1);
}

void QualitySettings::setLevelCount(int n) {
    // At least one level keeps the upper bound in setQualityLevel from falling below 0, which
    // std::clamp requires.
    count_ = std::max(1, n);
    // Fits the level to the new count: level 5 of 6 becomes 2 when n is 3.
    setQualityLevel(level_);
}

// ---------------------------------------------------------------- Renderer

Renderer::Renderer() {
    RenderSystem::current().add(this);
    Engine::current().track(*this, Engine::kRendererList);
}
Renderer::~Renderer() {
    unregister(this);
}

void Renderer::setEnabled(bool on) {
    // Setting the same state again queues nothing for the next marking.
    if (enabled_ == on) return;
    enabled_ = on;
    if (auto* rs = Engine::current().findService<RenderSystem>()) rs->noteChange(*this);
}

// Replaces the first slot only and leaves the others alone. own_ runs parallel to materials_, so
// both must grow together.
void Renderer::setSharedMaterial(MaterialRef m) {
    if (materials_.empty()) {
        materials_.push_back(std::move(m));
        own_.push_back(false);
        return;
    }
    materials_.front() = std::move(m);
    own_.front() = false;
}

void Renderer::setSharedMaterials(std::vector<MaterialRef> ms) {
    materials_ = std::move(ms);
    own_.assign(materials_.size(), false);
}

MaterialRef Renderer::material() {
    if (materials_.empty()) {
        materials_.push_back(nullptr);
        own_.push_back(false);
    }
    // The first call swaps the shared material for a clone, so later edits don't reach other
    // renderers. An empty slot gets a new default material. Later calls return the same copy.
    if (!own_.front()) {
        materials_.front() =
            materials_.front() ? materials_.front()->clone() : Material::create("Default-Material");
        own_.front() = true;
    }
    return materials_.front();
}

void Renderer::setMaterial(MaterialRef m) {
    setSharedMaterial(std::move(m));
    // Must follow setSharedMaterial, which clears the flag; otherwise material() would clone m.
    own_.front() = true;
}

const std::vector<MaterialRef>& Renderer::materials() {
    for (std::size_t i = 0; i < materials_.size(); ++i) {
        if (own_[i]) continue;
        materials_[i] = materials_[i] ? materials_[i]->clone() : Material::create("Default-Material");
        own_[i] = true;
    }
    return materials_;
}

// ---------------------------------------------------------------- Light, Camera

Light::Light() {
    RenderSystem::current().add(this);
}
Light::~Light() {
    unregister(this);
}

Camera::Camera() {
    RenderSystem::current().add(this);
}
Camera::~Camera() {
    unregister(this);
}

Camera* Camera::main() {
    for (Camera* c : RenderSystem::current().cameras())
        if (!c->destroyPending() && c->isActiveAndEnabled() && c->gameObject().compareTag("MainCamera"))
            return c;
    return nullptr;
}

std::vector<Camera*> Camera::allCameras() {
    std::vector<Camera*> out;
    for (Camera* c : RenderSystem::current().cameras())
        if (!c->destroyPending() && c->isActiveAndEnabled()) out.push_back(c);
    // Stable, so cameras of equal depth keep their creation order.
    std::stable_sort(out.begin(), out.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    return out;
}

int Camera::pixelWidth() const {
    return int(rect.width * float(Screen::width()));
}
int Camera::pixelHeight() const {
    return int(rect.height * float(Screen::height()));
}

float Camera::aspect() const {
    // Zero or a negative value means not set, and the pixel size decides.
    if (aspect_ > 0) return aspect_;
    int h = pixelHeight();
    return h > 0 ? float(pixelWidth()) / float(h) : 1.0f;
}

// ---------------------------------------------------------------- RenderSystem

// The services the render phase reads are made now: making one during a phase would
// change the engine's service list while it is being walked.
RenderSystem::RenderSystem()
    : settings_(&RenderSettings::current()), globals_(&ShaderGlobals::current()), screen_(&Screen::state()) {}

RenderSystem& RenderSystem::current() {
    return Engine::current().service<RenderSystem>();
}

const std::vector<Camera*>& RenderSystem::activeCameras() {
    // The result refers to this buffer, which the next call overwrites; copy it to keep it longer.
    activeScratch_.clear();
    for (Camera* c : cameras_)
        if (!c->destroyPending() && c->isActiveAndEnabled()) activeScratch_.push_back(c);
    // Insertion sort: stable, and no buffer to allocate for the handful of cameras.
    for (std::size_t i = 1; i < activeScratch_.size(); ++i) {
        Camera* c = activeScratch_[i];
        std::size_t j = i;
        // Strictly greater, so equal depths don't swap: depths 2, 0, 2 become 0, 2, 2 with the
        // first 2 still ahead.
        for (; j > 0 && activeScratch_[j - 1]->depth > c->depth; --j)
            activeScratch_[j] = activeScratch_[j - 1];
        activeScratch_[j] = c;
    }
    return activeScratch_;
}

void RenderSystem::callOnObject(GameObject& g, void (Behaviour::*hook)(), const char* name) {
    Engine& e = Engine::current();
    // Index walk: a hook may add components to the object.
    for (std::size_t i = 0; i < g.components().size(); ++i) {
        auto* b = asBehaviour(g.components()[i].get());
        if (!b || b->destroyPending() || !b->awoken()) continue;
        // onBecameVisible also reaches disabled behaviours; the other hooks need an active,
        // enabled one.
        if (hook != &Behaviour::onBecameVisible && !b->isActiveAndEnabled()) continue;
        e.callHook(*b, hook, name);
    }
}

void RenderSystem::remove(Renderer* r) {
    std::erase(renderers_, r);
    // Without this the next marking would still hold a pointer to a destroyed renderer.
    changed_.erase(r->instanceId(), r);
}

void RenderSystem::markDrawn() {
    // Only renderers whose drawing may have changed are looked at, in creation order; those
    // made by a handler here wait for the next marking, and one that a handler changes is looked
    // at in this marking when it comes later in that order (as a walk over every renderer would).
    Engine::ComponentList& list = Engine::current().activeList(Engine::kRendererList);
    // The cut-off is read before any handler runs, so renderers made by a handler have higher ids
    // and stay queued.
    const std::uint64_t newest = list.items().empty() ? 0 : list.items().back().key;
    changed_.walk([&](Renderer& r) {
        if (r.instanceId() > newest) return;
        // Taken off before the handler runs, so a change the handler makes to this renderer queues
        // it again instead of being lost.
        changed_.erase(r.instanceId(), &r);
        if (!drawable(r)) {
            r.visible_ = false;
            return;
        }
        r.drawn_ = true;
        // The hook fires only on the step from hidden to visible; a renderer that stays visible
        // isn't told again.
        if (r.visible_) return;
        r.visible_ = true;
        callOnObject(r.gameObject(), &Behaviour::onBecameVisible, "onBecameVisible");
    });
    // One that a handler hid after its turn is not drawn in this marking either.
    for (const auto& item : changed_.items())
        if (Renderer* r = item.value; r && r->visible_ && !drawable(*r)) r->visible_ = false;
}

void RenderSystem::buildView() {
    view_.renderSettings = settings_;
    view_.shaderGlobals = globals_;
    view_.screenWidth = screen_->width();
    view_.screenHeight = screen_->height();
    view_.lights.clear();
    for (const Light* l : lights_)
        if (!l->destroyPending() && l->isActiveAndEnabled()) view_.lights.push_back(l);
    // Entry i belongs to activeScratch_[i]; renderPhase relies on the matching indices.
    view_.cameras.resize(activeScratch_.size());
    for (std::size_t i = 0; i < activeScratch_.size(); ++i) {
        const Camera* cam = activeScratch_[i];
        CameraView& cv = view_.cameras[i];
        cv.camera = cam;
        cv.worldToCamera = cam->transform().worldToLocalMatrix();
        cv.items.clear();
        for (const Renderer* r : renderers_) {
            if (!drawable(*r) || !cam->sees(r->gameObject().layer())) continue;
            // The matrix is copied now, while the mesh name and materials are pointers into the
            // renderer, so changes to those in onPreRender reach the hook.
            cv.items.push_back({r, r->transform().localToWorldMatrix(), &r->meshName, &r->sharedMaterials()});
        }
    }
}

void RenderSystem::renderPhase() {
    ++frames_;
    activeCameras();
    if (hook_) buildView();
    bool marked = false;
    for (std::size_t i = 0; i < activeScratch_.size(); ++i) {
        Camera* cam = activeScratch_[i];
        // An earlier camera's hook may have switched this one off.
        if (!cam->isActiveAndEnabled()) continue;
        callOnObject(cam->gameObject(), &Behaviour::onPreRender, "onPreRender");
        // Marking waits for the first camera's onPreRender, so renderers switched there count in
        // this phase. It runs once, however many cameras follow.
        if (!marked) {
            markDrawn();
            marked = true;
        }
        if (hook_) hook_->renderCamera(view_, view_.cameras[i]);
        callOnObject(cam->gameObject(), &Behaviour::onPostRender, "onPostRender");
    }
    // With no camera to draw, visibility is still brought up to date.
    if (!marked) markDrawn();
}

std::vector<std::uint8_t> RenderSystem::captureRGB(int x, int y, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    // Checked before the size is computed and allocated: the largest capture, 16384 x 16384 x 3,
    // is already 805306368 bytes.
    if (width > kMaxCaptureSide || height > kMaxCaptureSide) {
        Log::error("screen capture of " + std::to_string(width) + " x " + std::to_string(height) +
                   " pixels refused: too large");
        return {};
    }
    const std::size_t n = std::size_t(width) * std::size_t(height) * 3;
    std::vector<std::uint8_t> rgb;
    // The hook's picture counts only at exactly n bytes; otherwise whatever it wrote is replaced
    // by black.
    if (hook_ && hook_->capture(x, y, width, height, rgb) && rgb.size() == n) return rgb;
    rgb.assign(n, 0);
    return rgb;
}

TextureRef RenderSystem::captureScreen(int x, int y, int width, int height) {
    auto rgb = captureRGB(x, y, width, height);
    // Empty means the size was refused, as an accepted size gives at least 3 bytes.
    if (rgb.empty()) return nullptr;
    auto t = Texture::create("Screen", width, height, TextureFormat::RGB24);
    t->setPixels(std::move(rgb));
    return t;
}

// One bit per engine list, here the list the constructor tracks this renderer on.
std::uint8_t Renderer::engineLists() const { return std::uint8_t(1u << Engine::kRendererList); }

}  // namespace engine
