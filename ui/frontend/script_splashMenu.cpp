/*
 * Runs the splash panel and the scrolling credits. The splash puts up its built-in picture, swaps
 * it for the weapon content source's template once a path for one is on offer, and leaves for the
 * main menu on a timer. The credits list turns each entry of a text data file into a line object
 * stacked downwards, then moves the parent of those lines every frame and wraps its height.
 * Populating has to come before scrolling, because it sets the extent that the wrap uses.
 */
#include "ui/frontend/script_splashMenu.h"

#include <algorithm>
#include <cctype>

#include "core/Hollowfield.h"
#include "core/loading/PrefabInstantiationHelpers.h"
#include "core/loading/script_asyncLoading.h"
#include "core/localisation/StringExtensions.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "ui/script_menuTransition.h"
#include "weapons/WeaponDLCManager.h"

namespace {
WeaponDLCManager* contentSource() {
    Hollowfield* root = Hollowfield::Instance();
    return root ? root->weaponDLCManager.get() : nullptr;
}
std::string upper(const std::string& s) {
    return script_asyncLoading::UpperText(s);
}
}  // namespace

// The built-in picture goes up first, so something shows even without a content source. The
// template is tried straight away as well as on the event, since the content may already be there
// when this panel starts.
void script_splashMenu::start() {
    LoadDefaultSplash();
    if (panelMan) {
        auto* own = getComponent<engine::SpritePanel>();
        // The timer is set only when this object's panel is the one the manager opens first.
        if (own && panelMan->initialPanel.get() == own) invoke("Transition", delay);
    }
    OnSplashScreenLoaded();
    if (WeaponDLCManager* dlc = contentSource())
        dlcToken_ = dlc->DLCCompleteEvent.add([self = engine::Ref<script_splashMenu>(this)] {
            if (self) self->OnSplashScreenLoaded();
        });
}

void script_splashMenu::onDestroy() {
    // A zero token means nothing was subscribed. The source is looked up again here because it may
    // be gone by now.
    if (dlcToken_)
        if (WeaponDLCManager* dlc = contentSource()) dlc->DLCCompleteEvent.remove(dlcToken_);
    dlcToken_ = 0;
}

void script_splashMenu::Transition() {
    engine::SpritePanel* current = panelMan ? panelMan->currentPanel() : nullptr;
    // Only a current panel with another name cancels the move; with no current panel it still goes
    // ahead.
    if (current && current->gameObject().name() != kSplashPanel) return;
    if (menuManager) menuManager->Main();
}

void script_splashMenu::LoadDefaultSplash() {
    splashRoot = defaultLoadingScreen;
    if (defaultLoadingScreen) SetupSplashScreen(*defaultLoadingScreen);
}

void script_splashMenu::OnSplashScreenLoaded() {
    WeaponDLCManager* dlc = contentSource();
    const std::string path = dlc ? dlc->GetSplashPrefab() : std::string();
    if (path.empty()) return;
    engine::GameObject* instance = engine::Engine::current().instantiate(path);
    if (!instance) {
        engine::Log::warning("script_splashMenu: no splash template " + path);
        return;
    }
    // The old splash is hidden only once the new one exists, so a template that fails to load
    // leaves the current picture up.
    if (splashRoot) splashRoot->setActive(false);
    splashRoot = instance;
    SetupSplashScreen(*instance);
}

void script_splashMenu::SetupSplashScreen(engine::GameObject& obj) {
    PrefabInstantiationHelpers::SetObjectToParent(obj, &transform(), true, true, false, false);
    // Only direct children are looked at, and each one's object name doubles as its text id, so
    // renaming a child changes its text.
    for (engine::Transform* child : obj.transform().children())
        if (auto* label = child->gameObject().getComponent<engine::SpriteText>())
            label->setText(upper(StringExtensions::Localize(child->gameObject().name())));
}

engine::Routine script_splashMenu::LoadWeaponSetSplashScreen() {
    for (;;) {
        WeaponDLCManager* dlc = contentSource();
        if (dlc && dlc->IsDownloaded() && dlc->downloadFinished) break;
        co_await engine::endOfFrame();
    }
    WeaponDLCManager* dlc = contentSource();
    const std::string path = dlc ? dlc->GetSplashPrefab() : std::string();
    if (path.empty()) co_return;
    if (engine::GameObject* instance = engine::Engine::current().instantiate(path))
        SetupSplashScreen(*instance);
}

// ---------------------------------------------------------------- credits list

void script_textList::start() {
    textData = std::make_unique<TextDataLoader>(filePreFix, fileName, translated);
    PopulateTextList();
    ResetTextList();
}

void script_textList::update() {
    if (autoScroll) UpdateScrolling(1.0f);
}

const script_textList::FontDefinition* script_textList::GetFontDefintion(std::string_view fontID) const {
    for (const FontDefinition& d : fontDefinitions)
        if (d.iD == fontID) return &d;
    return nullptr;
}

void script_textList::ResetTextList() {
    if (!TextList) return;
    engine::Vec3 p = TextList->transform().localPosition();
    p.y = yStartOffset;
    TextList->transform().setLocalPosition(p);
}

void script_textList::PopulateTextList() {
    // y runs downwards from the top gap. With a gap of 500 and one entry of prefix 10, height 40
    // and suffix 20, the line sits at -510, y ends at -570 and maxYOffset becomes -1070.
    float y = -yGapOffset;
    if (textData && TextList && !populated_) {
        populated_ = true;
        engine::Engine& eng = engine::Engine::current();
        for (const TextDataLoader::TextEntry& entry : textData->TextEntries) {
            engine::GameObject* line = eng.instantiate(TextPrefabName, &TextList->transform());
            if (!line) {
                engine::Log::error("script_textList: no line template " + TextPrefabName);
                break;
            }
            auto* text = line->getComponentInChildren<engine::SpriteText>(true);
            float textHeight = 0.0f;
            if (text) {
                text->setText(entry.textString);
                if (const FontDefinition* def = GetFontDefintion(entry.fontName)) {
                    text->fontName = def->textAsset;
                    text->fontMaterial = def->font;
                    text->characterSize = def->characterSize;
                    text->characterSpacing = def->characterSpacing;
                } else {
                    engine::Log::warning("script_textList: no font definition " + entry.fontName);
                }
                text->setColor(entry.colour);
                // Height counts explicit line breaks only: "a\nb" gives two rows, and text wrapped
                // by width would still count as one.
                const int rows = 1 + int(std::count(entry.textString.begin(), entry.textString.end(), '\n'));
                textHeight = float(rows) * text->characterSize * text->lineSpacing * entry.textScale;
            }
            if (entry.IconPreFixName != "none" && !entry.IconPreFixName.empty()) {
                if (engine::GameObject* icon = eng.instantiate(entry.IconPreFixName, &line->transform())) {
                    const float w = text ? std::clamp(text->width(), 0.0f, text->width()) : 0.0f;
                    const engine::Vec3 size = icon->transform().localScale();
                    // The icon sits left of a centred text: a text 10 wide and an icon 2 wide give
                    // x = -6. It is a child of the line, so the line's scale set below applies to
                    // it too.
                    icon->transform().setLocalPosition(
                        engine::Vec3(-(w / 2.0f + size.x / 2.0f), -size.y / 2.0f, 0.0f));
                }
            }
            y -= entry.spacing_prefix_hd;
            line->transform().setLocalPosition(engine::Vec3(0.0f, y, 0.0f));
            line->transform().setLocalRotation(engine::Quat(1.0f, 0.0f, 0.0f, 0.0f));
            line->transform().setLocalScale(engine::Vec3(entry.textScale));
            y = y - textHeight - entry.spacing_suffix_hd;
            lines_.emplace_back(line);
        }
    }
    maxYOffset = y - yGapOffset;
}

void script_textList::UpdateScrolling(float scrollSpeed) {
    if (!TextList) return;
    engine::Vec3 p = TextList->transform().localPosition();
    float next = p.y + engine::Time::deltaTime() * scrollSpeedModifier * scrollSpeed;
    // maxYOffset is negative, so adding it moves the list back by one full extent. With -1070, a
    // height of 1075 becomes 5, and -5 (scrolling backwards) becomes 1065. One call wraps at most
    // once.
    if (next > -maxYOffset)
        next += maxYOffset;
    else if (next < 0.0f)
        next -= maxYOffset;
    p.y = next;
    TextList->transform().setLocalPosition(p);
}
