#include "app/Content.h"

#include "core/Content.h"

namespace hf::app {
void registerAllContent(engine::Engine& e) { hf::core::registerContent(e); }
}  // namespace hf::app
