#pragma once
namespace engine {
class Engine;
class GameObject;
}  // namespace engine
namespace hf::weapons {
// The empty hand's templates ("weaponsHigh/mesh_None", "weaponsLow/mesh_None_low"), the shipped
// weapons of the family files (WeaponFamilies.h) and an inert stand-in (a weapon that fires
// nothing) for every other row of the shipped weapon tables, at both device tiers.
void registerContent(engine::Engine& e);
// The inert weapon's object: the weapon on the root, a drawn model child with the clips every
// weapon model carries. xmlId names its table row.
void buildInertWeapon(engine::GameObject& root, const char* xmlId, const char* meshName);
}  // namespace hf::weapons
