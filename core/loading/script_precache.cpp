#include "core/loading/script_precache.h"

#include "engine/Rendering.h"

void script_precache::update() {
    // Drawn before the component was added: that drawing counts too.
    if (!rendered) {
        if (const auto* r = getComponent<engine::Renderer>(); r && r->isVisible()) rendered = true;
    }
    if (!rendered || called_) return;
    called_ = true;
    if (callback) callback();
    engine::destroy(this);
}
