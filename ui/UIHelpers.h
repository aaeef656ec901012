#pragma once
// Static helpers of the front end.

class StringTable;
namespace engine {
class Transform;
}

class UIHelpers {
  public:
    // Makes every open screen show the current unlocks and coins again.
    static void RefreshUnlockables();
    // Gives every sprite text in the tree the translation of its object's name, depth first;
    // names starting with "value" are left alone. Returns the number of texts visited.
    static int TranslateTree(engine::Transform& node, const StringTable& table);
};
