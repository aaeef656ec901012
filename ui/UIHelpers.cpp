#include "ui/UIHelpers.h"

#include "core/localisation/StringTable.h"
#include "engine/ui/SpriteText.h"

// No screen shows unlocks yet; the screens hook in here as they are built.
void UIHelpers::RefreshUnlockables() {}

int UIHelpers::TranslateTree(engine::Transform& node, const StringTable& table) {
    int labels = 0;
    engine::GameObject& object = node.gameObject();
    if (auto* label = object.getComponent<engine::SpriteText>();
        label && !object.name().starts_with("value")) {
        const std::string text = table.Translate(object.name());
        if (text != "*DO_NOT_TRANSLATE*" && text != object.name()) label->setText(text);
        ++labels;
    }
    for (engine::Transform* child : node.children()) labels += TranslateTree(*child, table);
    return labels;
}
