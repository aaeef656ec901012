#pragma once
// The store screen's content: the popup built from the shipped "store_menu" scene data (its tabs
// in order, the items it places) and the templates of its list items and purchase buttons.
namespace engine {
class Engine;
class GameObject;
}  // namespace engine
class script_popup;

namespace hf::store {
void registerStoreMenuTemplates(engine::Engine& e);
// The store popup under the popup manager's root.
script_popup& buildStorePopup(engine::GameObject& root);
}  // namespace hf::store
