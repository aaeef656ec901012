#include "app/Content.h"

#include "core/Content.h"
#include "engagement/Content.h"
#include "run/Content.h"
#include "store/Content.h"
#include "ui/Content.h"

namespace hf::app {
void registerAllContent(engine::Engine& e) {
    // The run declares its zombie packs and intro set in full first; the core's stand-ins fill
    // in only what no subsystem declared (a template name is taken once).
    hf::run::registerContent(e);
    hf::core::registerContent(e);
    hf::engagement::registerContent(e);
    hf::ui::registerContent(e);
    hf::store::registerContent(e);
}
}  // namespace hf::app
