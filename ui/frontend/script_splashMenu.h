#pragma once
// Three small components of the front end: the splash panel (the built-in picture, replaced by
// the weapon content source's splash template when it brings one) with its timed move to the
// main menu, the endlessly scrolling credits list built from a text data file, and the view of
// one carousel item.
#include <memory>
#include <string>
#include <vector>

#include "core/localisation/TextDataLoader.h"
#include "engine/Event.h"
#include "engine/Routine.h"
#include "engine/Texture.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/UIButton.h"

class script_menuTransition;

class script_splashMenu : public engine::Behaviour {
    HF_BEHAVIOUR(script_splashMenu, engine::Behaviour)
    HF_METHODS(HF_METHOD(Transition), HF_METHOD(OnSplashScreenLoaded), HF_METHOD(LoadDefaultSplash))

    static constexpr std::string_view kSplashPanel = "SplashPanel";

    engine::Ref<script_menuTransition> menuManager;
    float delay = 3.0f;  // seconds before the move to the main menu
    engine::Ref<engine::SpritePanelManager> panelMan;
    engine::Ref<engine::GameObject> defaultLoadingScreen;
    engine::Ref<engine::GameObject> splashRoot;

    // To the main menu, unless the player has already gone to another panel.
    void Transition();
    void OnSplashScreenLoaded();
    void LoadDefaultSplash();
    // Puts the splash under this object and gives its texts their translations.
    void SetupSplashScreen(engine::GameObject& obj);
    engine::Routine LoadWeaponSetSplashScreen();

    void start() override;
    void onDestroy() override;

  private:
    engine::EventToken dlcToken_ = 0;
};

class script_textList : public engine::Behaviour {
    HF_BEHAVIOUR(script_textList, engine::Behaviour)

    struct FontDefinition {
        std::string iD;         // the font name the entries use
        std::string font;       // material
        std::string textAsset;  // the font's definition
        float characterSize = 1.0f;
        float characterSpacing = 1.0f;
    };

    float scrollSpeedModifier = 1.0f;  // units per second
    float yGapOffset = 500.0f;         // empty space before the first line and after the last
    float yStartOffset = 0.0f;         // the list's height when it is reset
    bool autoScroll = true;
    float maxYOffset = 0.0f;  // the list's (negative) extent, both gaps included
    std::string filePreFix, fileName;
    bool translated = false;
    std::string TextPrefabName;  // template of one line
    engine::Ref<engine::GameObject> TextList;
    std::vector<FontDefinition> fontDefinitions;
    std::unique_ptr<TextDataLoader> textData;

    void Init() {}
    void ResetTextList();
    void PopulateTextList();
    void UpdateScrolling(float scrollSpeed);
    const FontDefinition* GetFontDefintion(std::string_view fontID) const;

    void start() override;
    void update() override;

    // Lines built by PopulateTextList, in order.
    const std::vector<engine::Ref<engine::GameObject>>& lines() const { return lines_; }

  private:
    std::vector<engine::Ref<engine::GameObject>> lines_;
    bool populated_ = false;
};

class script_carouselItem : public engine::Behaviour {
    HF_BEHAVIOUR(script_carouselItem, engine::Behaviour)

    engine::Ref<engine::SpriteText> nameLabel;
    engine::Ref<engine::UIButton> image;
    engine::Ref<engine::UIButton> background;
    int id = 0;
    bool locked = false;
    bool selected = false;
    std::string description;

    void SetName(const std::string& name) {
        if (nameLabel) nameLabel->setText(name);
    }
    void SetImage(std::shared_ptr<const engine::Texture> texture) { picture = std::move(texture); }
    void SetCategory(int category) { (void)category; }
    void SetDescription(std::string text) { description = std::move(text); }
    const std::string& GetDescription() const { return description; }

    std::shared_ptr<const engine::Texture> picture;
};
