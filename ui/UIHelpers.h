#pragma once
// Static helpers of the front end: translating a UI tree through the string table, refreshing
// the screens that show unlockable items, the current menu panel, and the coin-balance broadcast.
#include <string_view>

#include "engine/Event.h"

class StringTable;
namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class UIHelpers {
  public:
    using OnTokensUpdated = engine::Event<>;
    // Raised when the coin balance shown on screen must refresh; coin counters listen.
    static inline OnTokensUpdated tokensUpdated;

    // In the menu scene, re-initialises the current panel when it shows unlockable items
    // ("ModeSelectMenu", "StoreMenu"), then raises the coin broadcast (always).
    static void RefreshUnlockables();
    // Gives every sprite text in the tree the translation of its object's name, depth first;
    // names starting with "value" are left alone. Returns the number of texts visited.
    static int TranslateTree(engine::Transform& node, const StringTable& table);
    // The current panel of the UI kit's panel manager below "GUICamera"; null when none.
    static engine::GameObject* GetCurrentPanel();
    // Raises tokensUpdated when it has listeners.
    static void UpdateTokenCounter();
};

// Finding a named object in a tree.
class UIUtility {
  public:
    // The first active node of the tree (the root included, depth first) with that name.
    static engine::Transform* FindTransformInChildren(engine::Transform& node, std::string_view name);
};
