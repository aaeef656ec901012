#pragma once
// The dog templates: one per row of the shipped dog tables, at the row's resource path when the
// row is in the bundle, else where the content source finds dogs ("DLC/dogs/" + name).
#include <string>

namespace engine {
class Engine;
class GameObject;
}  // namespace engine

namespace hf::weapons {
void registerDogTemplates(engine::Engine& e);
// A dog object: the behaviour on the root with its tuning, sounds, a trigger sphere on a
// kinematic body (fence jumps), and the model child that plays the dog's clips.
void buildDog(engine::GameObject& root, const std::string& name);
}  // namespace hf::weapons
