#pragma once
// Fills a store carousel from the weapon, bundle and dog tables: the rows of a tab, one list item
// per row not yet in the list, added after the list's items in armoury-index order.
#include <string>
#include <vector>

#include "engine/Object.h"

class MenuData;
namespace engine {
class SpriteScrollList;
}  // namespace engine

class StoreTabLoaderHelpers {
  public:
    struct StoreItemLoadData {
        int index = 0;  // the row's armoury index
        engine::GameObject* storeItem = nullptr;
    };

    class ShouldLoadItemChecker {
      public:
        // Over the list's active store items.
        ShouldLoadItemChecker(std::string tabType, const engine::SpriteScrollList& list);
        bool IsItemInTab(const MenuData& data, bool unlocked, const std::string& overrideString) const;
        bool ContainsItem(const std::string& id) const;

        std::string tabType;
        std::vector<std::string> compairItems;
    };

    static void LoadStoreItemsFromExcel(engine::SpriteScrollList& scrollList, const std::string& tabType,
                                        bool newIcon);
};
