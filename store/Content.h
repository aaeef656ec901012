#pragma once
// The store's templates: the icons of the shipped rare sets and donation campaigns, on store
// items ("<icon>_single") and on the armoury button.
namespace engine {
class Engine;
}

namespace hf::store {
void registerContent(engine::Engine& e);
}  // namespace hf::store
