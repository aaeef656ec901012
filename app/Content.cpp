#include "app/Content.h"

#include "core/Content.h"
#include "engagement/Content.h"
#include "run/Content.h"
#include "ui/Content.h"

namespace hf::app {
void registerAllContent(engine::Engine& e) {
    hf::core::registerContent(e);
    hf::run::registerContent(e);
    hf::engagement::registerContent(e);
    hf::ui::registerContent(e);
}
}  // namespace hf::app
