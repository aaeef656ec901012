/*
 * Builds the menu tree in code, with one panel per screen under a "Menus" object that also holds
 * the panel manager and the switcher. Each build function creates child objects, adds the screen's
 * script and hands it references to the controls it works with. A button stores a target component
 * and a method name, so a press goes to the switcher, to the screen's script or to a component of
 * its own. Captions are objects named by text id. Translation and button sounds are applied in two
 * passes over the whole tree, so they must come after the panels.
 */
#include "ui/frontend/FrontEnd.h"

#include <string>

#include "core/localisation/StringExtensions.h"
#include "engagement/BrandPlacements.h"
#include "engagement/FBLoginForDevices.h"
#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/ui/SpriteImage.h"
#include "engine/ui/SpritePanel.h"
#include "engine/ui/SpritePanelManager.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "progression/modes/ModeSelectContent.h"
#include "run/input/ForceTouchManager.h"
#include "store/ArmouryButton.h"
#include "ui/UIAudioManager.h"
#include "ui/frontend/script_mainMenu.h"
#include "ui/frontend/script_settingsMenu.h"
#include "ui/frontend/script_splashMenu.h"
#include "ui/script_firstBootMenu.h"
#include "ui/script_menuTransition.h"
#ifdef HF_DEVELOPER_MENU
#include "ui/frontend/script_debugMenu.h"
#endif

namespace hf::ui {
namespace {

using engine::GameObject;
using engine::SpritePanel;

constexpr float kPanelFade = 0.25f;  // seconds of each panel's fade in and out

GameObject& child(GameObject& parent, std::string name) {
    return engine::createChild(parent, std::move(name));
}

engine::SpriteText& label(GameObject& parent, std::string name, std::string text = {}) {
    auto& t = child(parent, std::move(name)).addComponent<engine::SpriteText>();
    // Without a text the label stays blank until the translation pass, which works from the
    // object's name.
    if (!text.empty()) t.setText(text);
    return t;
}

// A button that calls the method on the target; its caption is a label named by its text id.
engine::UIButton& button(GameObject& parent, std::string name, engine::Behaviour& target, std::string method,
                         std::string captionId = {}) {
    GameObject& go = child(parent, std::move(name));
    auto& b = go.addComponent<engine::UIButton>();
    b.scriptWithMethodToInvoke = &target;
    // The method is given as a string, so the compiler does not notice when it is renamed in the
    // target class; the strings here must be changed with it.
    b.methodToInvoke = std::move(method);
    // The id serves as both the object's name and its first text, so an untranslated caption shows
    // the raw id rather than nothing.
    if (!captionId.empty()) label(go, captionId, captionId);
    return b;
}

SpritePanel& panel(GameObject& menus, std::string name, bool fades = true) {
    GameObject& go = child(menus, std::move(name));
    auto& p = go.addComponent<SpritePanel>();
    if (fades) {
        using Step = engine::TransitionStep;
        // Only the two forward transitions get steps: a fade from 0 to 1 on entry and from 1 to 0
        // on exit. The other transitions keep their defaults.
        p.transitions[std::size_t(SpritePanel::TRANSITIONS::BRING_IN_FORWARD)].steps = {
            {Step::Kind::Fade, kPanelFade, engine::Vec3(0.0f), engine::Vec3(1.0f)}};
        p.transitions[std::size_t(SpritePanel::TRANSITIONS::DISMISS_FORWARD)].steps = {
            {Step::Kind::Fade, kPanelFade, engine::Vec3(1.0f), engine::Vec3(0.0f)}};
    }
    return p;
}

void buildSplash(GameObject& menus, script_menuTransition& switcher, engine::SpritePanelManager& manager) {
    // Built without fades, so the first picture is there at once instead of fading in.
    SpritePanel& p = panel(menus, "SplashPanel", false);
    auto& splash = p.gameObject().addComponent<script_splashMenu>();
    splash.menuManager = &switcher;
    splash.panelMan = &manager;
    splash.delay = 3.0f;
    GameObject& picture = child(p.gameObject(), "DefaultSplash");
    label(picture, "TXT_SPLASH_TITLE");
    label(picture, "TXT_SPLASH_SUBTITLE");
    splash.defaultLoadingScreen = &picture;
    // Makes the splash the panel the manager begins with; the other panels are reached from there.
    manager.initialPanel = &p;
}

void buildMain(GameObject& menus, script_menuTransition& switcher, engine::SpritePanelManager& manager) {
    SpritePanel& p = panel(menus, "MainMenu");
    GameObject& go = p.gameObject();
    // Buttons that change screen target the switcher, while those that open something else target
    // this script. A new button needs the target that really has the named method.
    auto& m = go.addComponent<script_mainMenu>();
    m.panelManager = &manager;
    m.playButton = &button(go, "PlayButton", switcher, "Play", "TXT_PLAY");
    m.playButtonTV = &button(go, "PlayButtonTV", switcher, "Play", "TXT_PLAY");
    // Both play buttons call the same method. This one starts hidden so that only one shows by
    // default.
    m.playButtonTV->gameObject().setActive(false);
    m.achievementsButton = &button(go, "AchievementsButton", m, "LaunchAchievements", "TXT_ACHIEVEMENTS");
    m.leaderboardsButton = &button(go, "LeaderboardsButton", m, "Leaderboards", "TXT_LEADERBOARDS");
    m.settingsButton = &button(go, "SettingsButton", switcher, "Settings", "TXT_SETTINGS");
    // The way to the mode select and its daily challenge.
    m.modesButton = &button(go, "ModesButton", switcher, "Modes", "TXT_MODES");
    m.merchButton = &button(go, "MerchButton", m, "Merchandise", "TXT_MERCHANDISE");
    // The armoury: the store popup on its rare-set tab.
    hf::store::BuildArmouryButton(go);
    m.tavlinButton = &button(go, "TavlinButton", m, "LaunchMoreGames", "TXT_MORE_GAMES").gameObject();
    // The campaign's banner: shown only while a campaign with a main-menu picture is available.
    GameObject& banner = child(go, "BrandBanner");
    auto& brand = banner.addComponent<BrandMainMenuBanner>();
    brand.brandImage = &banner.addComponent<engine::SpriteImage>();
    auto& link = banner.addComponent<engine::UIButton>();
    // The banner is its own button: a press calls the brand component on the same object, not the
    // menu script.
    link.scriptWithMethodToInvoke = &brand;
    link.methodToInvoke = "LaunchBrandLink";
#ifdef HF_DEVELOPER_MENU
    // Compiled under the same switch as the debug panel in buildFrontEnd, so the button never
    // exists without the panel it leads to.
    m.debugButton = &button(go, "DebugButton", switcher, "DebugPanel", "TXT_DEVELOPER");
    m.debugMenuButton = &m.debugButton->gameObject();
#endif
    GameObject& social = child(go, "ButtonsMobile_Group");
    // These have no caption id, so no label is made for them and the translation pass has nothing
    // to fill in.
    button(social, "FacebookButton", m, "Facebook");
    button(social, "TwitterButton", m, "Twitter");
    button(social, "YoutubeButton", m, "Youtube");
    button(social, "HomepageButton", m, "Homepage");
    m.ButtonsMobile_Group = &social;
    m.ButtonsFacebook_Group = &child(go, "ButtonsFacebook_Group");
    m.StoreBadgeButtons = &child(go, "StoreBadgeButtons");
    label(go, "TXT_TOTAL_DISTANCE");
    // UIHelpers::TranslateTree leaves names starting with "value" alone, so a number written here
    // is not replaced by a translation. Keep the prefix when renaming.
    m.totalDistance = &label(go, "value_totalDistance");
    label(go, "TXT_TOTAL_KILLS");
    m.totalKills = &label(go, "value_totalKills");
}

engine::SpriteToggle& stateToggle(GameObject& parent, std::string name) {
    auto& t = child(parent, std::move(name)).addComponent<engine::SpriteToggle>();
    t.states = {"On", "Off", "ONHIGHLIGHT", "OFFHIGHLIGHT"};
    return t;
}

// A controller layout with its texts under "panel_grp" and a "bkg_fader".
GameObject& layout(GameObject& parent, std::string name, std::initializer_list<const char*> texts) {
    GameObject& go = child(parent, std::move(name));
    GameObject& group = child(go, "panel_grp");
    for (const char* t : texts) label(group, t);
    child(go, "bkg_fader");
    // Every layout starts hidden, so the controller pictures do not all show on top of each other
    // when the settings open.
    go.setActive(false);
    return go;
}

void buildSettings(GameObject& menus, script_menuTransition& switcher) {
    SpritePanel& p = panel(menus, "SettingsMenu");
    GameObject& go = p.gameObject();
    auto& s = go.addComponent<script_settingsMenu>();
    // Back goes through the settings script rather than straight to the switcher, which gives the
    // script a chance to act before the screen is left.
    s.backButton = &button(go, "BackButton", s, "ReturnToMainMenu", "TXT_BACK");
    s.langaugeBtn = &button(go, "LanguageButton", s, "ToggleLanguages");
    // The caption is made apart from the button because the script keeps a reference to the label,
    // which the button helper does not return.
    s.langaugeText = &label(s.langaugeBtn->gameObject(), "TXT_LANGUAGE", "TXT_LANGUAGE");
    // The button is made with an empty method because its real target, ForceTouchToggle, can only
    // be added once the button's object exists.
    s.forceTouchToggle = &button(go, "ForceTouchButton", s, "", "TXT_PRESSURE_STEERING")
                              .gameObject()
                              .addComponent<ForceTouchToggle>();
    // Finds the button just made on the same object and points it at the toggle component,
    // replacing the settings script as target.
    if (auto* b = s.forceTouchToggle->getComponent<engine::UIButton>()) {
        b->scriptWithMethodToInvoke = s.forceTouchToggle.get();
        b->methodToInvoke = "OnToggle";
    }
    s.graphicsButton = &button(go, "GraphicsButton", s, "GraphicsPopup", "TXT_GRAPHICS").gameObject();
    s.contactUsButton = &button(go, "ContactUsButton", s, "Support", "TXT_CONTACT_US");
    s.creditsButton = &button(go, "CreditsButton", switcher, "Credits", "TXT_CREDITS");
    s.musicButton = &button(go, "MusicButton", s, "ToggleMusic", "TXT_MUSIC");
    // The toggle is a child of the button, not the same object. AddButtonSounds therefore treats
    // them separately: the button gets a tap sound and the toggle gets its state sounds. The sound
    // button below is built the same way.
    s.musicToggle = &stateToggle(s.musicButton->gameObject(), "MusicToggle");
    s.soundButton = &button(go, "SoundButton", s, "ToggleSound", "TXT_SOUND");
    s.soundToggle = &stateToggle(s.soundButton->gameObject(), "SoundToggle");
    s.kiipToggle = &stateToggle(go, "KiipToggle");
    GameObject& schemes = child(go, "Schemes");
    // This table and names below are matched by position, so an entry added to one needs its
    // partner in the other and a higher loop limit.
    const std::pair<const char*, const char*> kinds[] = {{"SetTilt", "TXT_TILT"},
                                                         {"SetTouch", "TXT_TOUCH"},
                                                         {"SetVirtualRight", "TXT_STICK_LEFT"},
                                                         {"SetVirtualLeft", "TXT_STICK_RIGHT"}};
    const char* names[] = {"TiltButton", "TouchButton", "StickLeftButton", "StickRightButton"};
    // Each pass adds a button and its hidden "Selected" twin at the same index of the two script
    // lists. For i = 0, "TiltButton" calls SetTilt with caption TXT_TILT, and "TiltButtonSelected"
    // carries the same caption. The lists must stay in step.
    for (std::size_t i = 0; i < 4; ++i) {
        s.controlButtons.emplace_back(&button(schemes, names[i], s, kinds[i].first, kinds[i].second));
        GameObject& chosen = child(schemes, std::string(names[i]) + "Selected");
        label(chosen, kinds[i].second, kinds[i].second);
        chosen.setActive(false);
        s.controlButtonsImages.emplace_back(&chosen);
    }
    s.chooseASchemeText = &label(go, "TXT_CHOOSE_A_SCHEME");
    s.weaponOnlyText = &label(go, "TXT_WEAPON_ONLY");
    s.mogaPro =
        &layout(go, "MogaPro",
                {"txt_moga_pro", "txt_fire_weapon", "txt_menu_back", "txt_menu_player", "txt_menu_select"});
    s.mogaPocket = &layout(
        go, "MogaPocket",
        {"txt_moga_pocket", "txt_fire_weapon", "txt_menu_back", "txt_menu_player", "txt_menu_select"});
    s.goji = &layout(go, "Goji",
                     {"txt_goji", "txt_menu_left", "txt_menu_right", "txt_menu_select", "txt_menu_dismiss",
                      "txt_menu_pause", "txt_fire_weapon", "txt_howToUseWeapons"});
    s.keyboard = &layout(go, "Keyboard", {"txt_select"});
    // Has no texts of its own, so it consists of just the empty group and the fader.
    s.odie = &layout(go, "Odie", {});
    s.coinDoublerIcon = &child(go, "CoinDoublerIcon");
    auto& music = go.addComponent<engine::AudioSource>();
    // The track must not begin by itself when the panel is created; it waits to be started through
    // the musicTrack reference given to the script.
    music.playOnAwake = false;
    music.loop = true;
    music.setClip(engine::AudioClip::make("music_frontend", 90.0f));
    s.musicTrack = &music;
    // The television login, when the deployment has one.
    hf::engagement::buildDeviceLoginScreen(go);
}

void buildCredits(GameObject& menus, script_menuTransition& switcher) {
    SpritePanel& p = panel(menus, "CreditsMenu");
    GameObject& go = p.gameObject();
    auto& credits = go.addComponent<script_creditsMenu>();
    credits.zentroID = &label(go, "value_zentroID");
    auto& list = go.addComponent<script_textList>();
    list.filePreFix = "credits";
    list.fileName = "list";
    list.translated = true;
    // The template of this name is registered by registerFrontEndContent, which has to run before
    // the list makes its first line.
    list.TextPrefabName = std::string(kCreditsLineTemplate);
    list.TextList = &child(go, "TextList");
    list.scrollSpeedModifier = 60.0f;
    // Three line styles with falling sizes, 48, 36 and 28; the first string is the name of the
    // style.
    list.fontDefinitions = {{"title", "font_title", "font_title", 48.0f, 1.0f},
                            {"heading", "font_heading", "font_heading", 36.0f, 1.0f},
                            {"body", "font_body", "font_body", 28.0f, 1.0f}};
    // Credits are opened from the settings, so back returns there and not to the main menu.
    button(go, "BackButton", switcher, "Settings", "TXT_BACK");
}

}  // namespace

void buildFrontEnd(GameObject& gui) {
    GameObject& menus = child(gui, "Menus");
    // The manager and the switcher come first because the panel builders below store references to
    // them in scripts and buttons.
    auto& manager = menus.addComponent<engine::SpritePanelManager>();
    auto& switcher = menus.addComponent<script_menuTransition>();
    buildSplash(menus, switcher, manager);
    buildMain(menus, switcher, manager);
    buildSettings(menus, switcher);
    buildCredits(menus, switcher);
    hf::progression::buildLeaderboardsScreen(panel(menus, "LeaderboardsMenu").gameObject(), switcher);
    hf::progression::buildModeSelectScreen(panel(menus, "DailyChallengeMenu").gameObject(), switcher);
    hf::progression::buildHardcoreScreen(panel(menus, "HardcoreMenu").gameObject(), switcher);
#ifdef HF_DEVELOPER_MENU
    buildDebugMenu(menus, switcher);
#endif
    // Runs after all panels exist, since it can only reach labels already in the tree. Anything
    // added under gui later must be translated separately, and the same goes for the button sounds
    // on the next line.
    StringExtensions::TranslateRecursively(gui);
    hf::ui::AddButtonSounds(gui);
}

void registerFrontEndContent(engine::Engine& e) {
    // Each credits line starts as a bare sprite text; the list that makes the lines supplies the
    // words and the font.
    e.registerTemplate(std::string(kCreditsLineTemplate),
                       [](GameObject& root) { root.addComponent<engine::SpriteText>(); });
}

bool addBootFlow() {
    // Created as an object of its own, not under gui, so the translation and sound passes of
    // buildFrontEnd do not touch it.
    GameObject::create("FirstBootMenu").addComponent<script_firstBootMenu>();
    return true;
}

}  // namespace hf::ui
