/*
 * Gives the menus shared helpers for translating a tree of labels, finding the current panel or a
 * named node, and announcing balance changes. Refreshing the unlockables re-initialises the panel
 * on show first and then raises the event, so listeners run after the panel is up to date.
 */
#include "ui/UIHelpers.h"

#include "core/localisation/StringTable.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/StaticRegistry.h"
#include "engine/ui/Driver.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteText.h"
#include "progression/modes/script_modesMenu.h"
#include "store/script_storeMenu.h"

HF_STATIC_RESET(uiHelpersTokens) {
    // The event is static, so its listeners would otherwise survive the reset.
    UIHelpers::tokensUpdated.clear();
}

void UIHelpers::RefreshUnlockables() {
    if (engine::Engine::hasCurrent() && engine::Engine::current().activeSceneIndex() == 1)
        if (engine::GameObject* panel = GetCurrentPanel()) {
            if (panel->name() == "ModeSelectMenu") {
                if (auto* modes = panel->getComponentInChildren<script_modesMenu>(true)) modes->Init();
            } else if (panel->name() == "StoreMenu") {
                if (auto* store = panel->getComponentInChildren<script_storeMenu>(true)) store->Init();
            }
        }
    UpdateTokenCounter();
}

int UIHelpers::TranslateTree(engine::Transform& node, const StringTable& table) {
    // The labels' ids are checked when their screen shows, not when the tree is built.
    struct Unrecorded {
        // Each recursion level saves the earlier setting. Inner levels find true and put true
        // back; only the outermost call restores what the caller had.
        bool was = StringTable::PauseLookups(true);
        ~Unrecorded() { StringTable::PauseLookups(was); }
    } unrecorded;
    int labels = 0;
    engine::GameObject& object = node.gameObject();
    if (auto* label = object.getComponent<engine::SpriteText>();
        label && !object.name().starts_with("value")) {
        const std::string text = table.Translate(object.name());
        // A result equal to the name counts as no translation, so the label keeps its present text
        // but is still counted.
        if (text != "*DO_NOT_TRANSLATE*" && text != object.name()) label->setText(text);
        ++labels;
    }
    for (engine::Transform* child : node.children()) labels += TranslateTree(*child, table);
    return labels;
}

engine::GameObject* UIHelpers::GetCurrentPanel() {
    if (!engine::Engine::hasCurrent()) return nullptr;
    engine::SpritePanel* panel = engine::ui::currentPanel(engine::Engine::current());
    return panel ? &panel->gameObject() : nullptr;
}

void UIHelpers::UpdateTokenCounter() {
    if (tokensUpdated.empty()) return;
    engine::Log::info("Invoking tokensUpdated");
    tokensUpdated.invoke();
}

engine::Transform* UIUtility::FindTransformInChildren(engine::Transform& node, std::string_view name) {
    // An inactive node hides its whole subtree from the search, even if a child with the name is
    // itself active.
    if (!node.gameObject().activeSelf()) return nullptr;
    if (node.gameObject().name() == name) return &node;
    for (engine::Transform* child : node.children())
        if (engine::Transform* found = FindTransformInChildren(*child, name)) return found;
    return nullptr;
}
