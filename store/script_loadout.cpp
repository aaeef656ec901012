/*
 * Empties the three slots to -1 at start and has the scroll list report each selection to
 * ListItemSelected, which it finds by name.
 */
#include "store/script_loadout.h"

#include "engine/ui/SpriteScrollList.h"

int script_loadout::GetOpenSlot() const {
    for (std::size_t i = 0; i < selectedItems.size(); ++i)
        if (selectedItems[i] == -1) return int(i);
    return -1;
}

void script_loadout::start() {
    selectedItems = {-1, -1, -1};
    if (!itemList) return;
    if (auto* list = itemList->getComponent<engine::SpriteScrollList>()) {
        list->scriptWithMethodToInvoke = this;
        list->methodToInvoke = "ListItemSelected";
    }
}
