/*
 * Builds and runs the leaderboard step of the results flow. LeaderBoardMenu::Init sets the
 * counters and asks the populator for a list; the populator queries the backend board, then picks
 * one of four row layouts by device, network and login. The choice is kept in the static
 * LeaderBoardPopulator::state, which the rows and the results report also read, so it has to be
 * set before rows are filled. Only the logged-in layout finishes later, in a routine that waits
 * for the reply. The builders at the end create the panel, the row template and the animator whose
 * states start the count-up.
 */
#include "progression/results/LeaderBoardMenu.h"

#include "backend/OmbrelLeaderboard.h"
#include "core/Hollowfield.h"
#include "core/app/Managers.h"
#include "core/localisation/StringExtensions.h"
#include "core/profile/PlayerProfile.h"
#include "engagement/FacebookPhotos.h"
#include "engagement/FacebookPlugin.h"
#include "engagement/analytics/FunnelEventManager.h"
#include "engine/Animation.h"
#include "engine/AppInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Physics.h"
#include "engine/StaticRegistry.h"
#include "progression/boards/LeaderboardManager.h"
#include "progression/perks/script_perkManager.h"
#include "progression/results/ResultsManager.h"
#include "run/script_trackables.h"
#include "ui/InputControlBehaviour.h"
#include "ui/popups/script_popupManager.h"

namespace {
using Mode = Hollowfield::GAME_MODE;
using State = LeaderBoardPopulator::LeaderBoardState;

bool massacre() {
    return Hollowfield::CurrentMode() == Mode::MASSACRE;
}

// Tolerates an unset reference, so a row template may leave out any of its optional groups.
void show(const engine::Ref<engine::GameObject>& go, bool on = true) {
    if (go) go->setActive(on);
}

FacebookPlugin* socialNetwork() {
    return hf::core::manager<FacebookPlugin>();
}

Zentro* backendClient() {
    return hf::core::manager<Zentro>();
}

// False when there is no Hollowfield instance, so the funnel events below are sent only during a
// known first run.
bool firstRunPending() {
    Hollowfield* root = Hollowfield::Instance();
    return root && !root->HasCompleteFirstGameRun();
}

// No screen recorder exists on this platform.
bool screenRecordingAvailable() {
    return false;
}
}  // namespace

// The state is static and outlives any one populator, so it is put back to its initial value here.
HF_STATIC_RESET(leaderboardListState) {
    LeaderBoardPopulator::state = State::NOT_SIGNED_IN;
}

// ---- one row

void LeaderBoardEntryPopulator::awake() {
    StringExtensions::TranslateRecursively(gameObject());
}

// The trailing dot is part of the text: placement 3 reads "3.". PlayerPlacement parses this text
// back into a number, so the digits must stay in front.
void LeaderBoardEntryPopulator::SetPlacement(int placement) {
    if (placementValue) placementValue->setText(std::to_string(placement) + ".");
}

// Only the group of the current mode is switched on. buildRow creates both score groups hidden, so
// the other one stays out of sight, and a row that never gets a score shows neither.
void LeaderBoardEntryPopulator::ShowScore(std::int64_t score) {
    engine::SpriteText* text = massacre() ? kills.get() : distance.get();
    if (!text) return;
    text->setText(StringExtensions::FormatInterger(static_cast<std::int32_t>(score)));
    if (engine::Transform* group = text->transform().parent()) group->gameObject().setActive(true);
}

// The player's own row when no friends list can be shown. The score comes from the profile's saved
// bests, not from the run just finished or from the backend, and the highlighted bar is what
// PlayerPlacement later looks for.
void LeaderBoardEntryPopulator::PopulateOfflineUserNode(int placement) {
    using Id = PlayerProfile::CloudId;
    SetPlacement(placement);
    show(NotSignedIn);
    SetBarActice(true);
    // Every mode but massacre shows the classic best.
    ShowScore(massacre() ? PlayerProfile::GetInt(Id::bestKillsMassacre)
                         : PlayerProfile::GetInt(Id::bestDistance));
}

// Highlights the bar only for the player's own row; for a friend the bar is left as it was built.
// Showing SignedIn also marks the row as a friend row, which is how DescribeFriends tells it from
// padding.
void LeaderBoardEntryPopulator::PopulateFriendNode(int placement, Zentro::LeaderboardEntry info,
                                                   bool isUser) {
    SetPlacement(placement);
    show(SignedIn);
    if (isUser) SetBarActice(true);
    if (name) name->setText(info.alias);
    ShowScore(info.score);
}

// Shows the connect button only in the not-signed-in layout. The logged-in list calls this too for
// its closing row, which then carries just its number.
void LeaderBoardEntryPopulator::PopulateButtonNode(int placement) {
    SetPlacement(placement);
    if (LeaderBoardPopulator::state == State::NOT_SIGNED_IN) show(ConnectNow);
}

void LeaderBoardEntryPopulator::PopulateCompeteAgainstFriendsNode(int placement) {
    SetPlacement(placement);
    if (LeaderBoardPopulator::state == State::NOT_SIGNED_IN && CompeteAgainstFriends)
        show(CompeteAgainstFriends);
}

void LeaderBoardEntryPopulator::PopulatePadding(int placement) {
    SetPlacement(placement);
}

void LeaderBoardEntryPopulator::PopulateOfflineMessage(int placement) {
    SetPlacement(placement);
    show(offlineMsg);
}

// The two names must match the states that buildRow gives the bar, and PlayerPlacement compares
// against "ACTIVE".
void LeaderBoardEntryPopulator::SetBarActice(bool active) {
    if (bar) bar->SetToggleState(active ? "ACTIVE" : "NORMAL");
}

void LeaderBoardEntryPopulator::OnConnectNowPressed() {
    if (script_popupManager* popups = script_popupManager::Instance())
        popups->ForceLaunchFacebookConnectPopup();
}

void LeaderBoardEntryPopulator::FacebookInvite() {
    if (script_popupManager* popups = script_popupManager::Instance())
        popups->LaunchPopup(script_popupManager::POPUPS::FRIENDS_SELECTOR_POPUP, true);
}

// ---- the list

void LeaderBoardPopulator::GenerateOmbrelFriendsLeaderboard() {
    // The manager's board is preferred, and it is fetched again on each call, after
    // InitLeaderboards has run.
    LeaderboardManager* boards = hf::core::manager<LeaderboardManager>();
    if (boards) {
        boards->InitLeaderboards();
        leaderboard = boards->GetOmbrelLeaderboard();
    }
    // Without a board from the manager a private one is made, so the Init call below and the
    // waiting routine have an object to work on. One left from an earlier call is used again.
    if (!leaderboard) leaderboard = std::make_shared<OmbrelLeaderboard>();
    leaderboard->Init(LeaderboardManager::BoardName(int(Hollowfield::CurrentMode())), 1,
                      numLeaderboardEntries);
    // The board is initialised for the current mode before it is queried, and the query goes out
    // before the list is built. The logged-in layout then waits on this same board, while the
    // other layouts do not read it.
    if (Zentro* z = backendClient()) z->QueryLeaderboard(leaderboard);
    PopulateScrollList();
}

// Creates one row from the template and appends it to the scroll list. Returns null when the
// template cannot be instantiated or the row has no populator component, so callers test the
// result before filling it.
LeaderBoardEntryPopulator* LeaderBoardPopulator::AddRow() {
    engine::GameObject* row = engine::Engine::current().instantiate(EntryPrefab);
    if (!row) {
        engine::Log::error("[LeaderBoardPopulator] no row template " + EntryPrefab);
        return nullptr;
    }
    auto* item = row->getComponent<engine::SpriteListItem>();
    if (scrollList && item) scrollList->AddItem(*item);
    return row->getComponent<LeaderBoardEntryPopulator>();
}

// Rebuilds the list from nothing, and may be called again at any time, for instance after a login.
// The old friends routine is stopped before the list is cleared; otherwise it could wake up later
// and append its rows to the new list.
void LeaderBoardPopulator::PopulateScrollList() {
    listComplete = false;
    if (friendsRoutine_) stopRoutine(friendsRoutine_);
    friendsRoutine_ = 0;
    if (scrollList) scrollList->ClearList(true);
    const engine::AppInfo& device = engine::AppInfo::current();
    FacebookPlugin* social = socialNetwork();
    // The order of the tests decides: a TV device gets the TV row even when it is offline, and a
    // player who is logged in but has no network gets the offline rows.
    if (device.isTV) {
        PopulateTV();
    } else if (device.internetReachability == engine::NetworkReachability::NotReachable) {
        PopulateOffline();
    } else if (social && social->IsLoggedIn()) {
        PopulateloggedIn();
    } else {
        PopulateNotSignedIn();
    }
    // The other three layouts add their rows at once. For a logged-in list the routine sets the
    // flag itself after its last row.
    if (state != State::LOGGED_IN) listComplete = true;
    if (scrollList) scrollList->RepositionItems();
}

// The text starts with ": " so that OnNextClicked can append it straight to the state's name. It
// stays empty when no friend rows are shown.
std::string LeaderBoardPopulator::DescribeFriends() const {
    std::string out;
    for (int i = 0; scrollList && i < scrollList->Count(); ++i) {
        auto* row = scrollList->GetItem(i)->gameObject().getComponent<LeaderBoardEntryPopulator>();
        // Only PopulateFriendNode switches SignedIn on, so this skips padding, button and offline
        // rows.
        if (!row || !row->SignedIn || !row->SignedIn->activeSelf() || !row->name) continue;
        // An empty sprite means that no picture has reached the row so far, which is reported and
        // not treated as an error.
        const std::string picture = row->img && !row->img->sprite.empty() ? row->img->sprite : "none yet";
        out += (out.empty() ? ": " : ", ") + row->name->text() + " (picture " + picture + ")";
    }
    return out;
}

// Reads the answer from the rows themselves: the first row with an active bar is the player's. A
// hidden number counts as no placement.
int LeaderBoardPopulator::PlayerPlacement() const {
    if (!scrollList) return 0;
    for (int i = 0; i < scrollList->Count(); ++i) {
        auto* row = scrollList->GetItem(i)->gameObject().getComponent<LeaderBoardEntryPopulator>();
        if (!row || !row->bar || row->bar->StateName() != "ACTIVE") continue;
        if (!row->placementValue || row->placementValue->IsHidden()) return 0;
        // atoi stops at the dot, so "12." gives 12.
        return std::atoi(row->placementValue->text().c_str());
    }
    return 0;
}

// Uses the offline row for the saved best, then hides its number and takes the highlight off
// again. PlayerPlacement therefore finds no active row and returns 0, which the results report
// records as -1.
void LeaderBoardPopulator::PopulateTV() {
    state = State::TV;
    if (LeaderBoardEntryPopulator* row = AddRow()) {
        row->PopulateOfflineUserNode(1);
        if (row->placementValue) row->placementValue->Hide(true);
        row->SetBarActice(false);
    }
}

// Five rows in all: the player's best, then the offline message at place 3 with numbered empty
// rows around it.
void LeaderBoardPopulator::PopulateOffline() {
    state = State::OFFLINE;
    if (auto* r = AddRow()) r->PopulateOfflineUserNode(1);
    if (auto* r = AddRow()) r->PopulatePadding(2);
    if (auto* r = AddRow()) r->PopulateOfflineMessage(3);
    if (auto* r = AddRow()) r->PopulatePadding(4);
    if (auto* r = AddRow()) r->PopulatePadding(5);
}

// Adds no rows itself; the list stays empty until the routine has seen the board filled.
void LeaderBoardPopulator::PopulateloggedIn() {
    state = State::LOGGED_IN;
    friendsRoutine_ =
        startRoutine(WaitForLeaderboardToFillAndPopulate(), "WaitForLeaderboardToFillAndPopulate");
}

void LeaderBoardPopulator::PopulateNotSignedIn() {
    // Set before the rows are added, because PopulateCompeteAgainstFriendsNode and
    // PopulateButtonNode show their groups only in this state.
    state = State::NOT_SIGNED_IN;
    if (auto* r = AddRow()) r->PopulateOfflineUserNode(1);
    if (auto* r = AddRow()) r->PopulateCompeteAgainstFriendsNode(2);
    if (auto* r = AddRow()) r->PopulateButtonNode(3);
    if (auto* r = AddRow()) r->PopulatePadding(4);
    if (auto* r = AddRow()) r->PopulatePadding(5);
}

// Polls the board every 0.1 seconds until its results are filled, then adds a row per entry, a
// padding row and a closing row. Being a coroutine, it can be stopped by PopulateScrollList while
// it waits.
engine::Routine LeaderBoardPopulator::WaitForLeaderboardToFillAndPopulate() {
    // Keep the board this list was built for, whatever later queries do to the field.
    const std::shared_ptr<OmbrelLeaderboard> board = leaderboard;
    if (!board) co_return;
    while (!board->resultsFilled) co_await engine::seconds(0.1f);

    FacebookPlugin* social = socialNetwork();
    // Stays empty without a social plugin. The comparison below tests for that, so an empty id
    // never marks a row as the player's.
    const std::string me = social ? social->AccessTokenUserId() : std::string();
    Zentro* z = backendClient();
    FacebookPhotos* photos = hf::engagement::facebookPhotos();
    int rows = 0;
    playerLine = 0;
    for (int line = 0; line < board->numEntries; ++line) {
        // Fewer entries than numEntries may be present; the first missing one ends the list, and
        // the rows added so far are kept.
        const std::optional<Zentro::LeaderboardEntry> entry = board->GetEntry(line);
        if (!entry) {
            engine::Log::info("Leaderboard Entry broke at " + std::to_string(rows));
            break;
        }
        // The backend's user id is mapped to the social network's id, which serves both to
        // recognise the player and to ask for the picture. An entry without one still gets a row,
        // with no picture requested.
        const std::optional<std::string> socialId = z ? z->GetFacebookID(entry->userID) : std::nullopt;
        const bool isUser = socialId && !me.empty() && *socialId == me;
        LeaderBoardEntryPopulator* row = AddRow();
        if (!row) break;
        if (photos && socialId) photos->GetPhotoIntoRenderer(*socialId, row->img.get());
        row->PopulateFriendNode(line + 1, *entry, isUser);
        ++rows;
        if (isUser) playerLine = line;
    }
    // With 3 friend rows the padding is number 4 and the closing row number 5.
    if (auto* r = AddRow()) r->PopulatePadding(rows + 1);
    if (auto* r = AddRow()) r->PopulateButtonNode(rows + 2);
    if (scrollList) {
        // The list was cleared before the routine started, so the line number is also the item's
        // index. When the player is not on the board it is 0 and the list goes to its top.
        scrollList->ScrollToItem(playerLine, 0.0f);
        scrollList->RepositionItems();
    }
    listComplete = true;
}

// ---- the screen

void LeaderBoardMenu::Init() {
    // The first child is the "Content" object, which buildLeaderboardPanel creates hidden. It has
    // to remain the panel's first child for this to reach it.
    if (engine::Transform* first = transform().child(0)) first->gameObject().setActive(true);

    const script_trackables* stats = script_trackables::GetInstance();
    const script_perkManager* perks = script_perkManager::instance();
    // Only the end values of the counters are set here; a missing manager counts as 0.
    if (coinsText) coinsText->maxValue = perks ? perks->GetPreviousTokensEarned() : 0;
    if (distanceTotal) distanceTotal->maxValue = stats ? stats->currentDistance : 0;
    if (KillsTotal) KillsTotal->maxValue = stats ? stats->currentKills : 0;

    if (mode) {
        const char* key = "TXT_CLASSIC";
        switch (Hollowfield::CurrentMode()) {
            case Mode::HARDCORE:
                key = "TXT_HARDCORE";
                break;
            case Mode::MASSACRE:
                key = "TXT_MASSACRE";
                break;
            case Mode::PITCHBLACK:
                key = "TXT_FLASHLIGHT";
                break;
            // Classic and any mode without a case of its own keep the classic title chosen above.
            default:
                break;
        }
        mode->setText(StringExtensions::Localize(key));
    }
    if (sharebutton) sharebutton->gameObject().setActive(screenRecordingAvailable());
    if (inputManager) {
        inputManager->InitialiseInput();
        // The buttons are registered but held disabled during the count-up. The idle state at the
        // end of the animator's path carries the input behaviour with OnEnterEnabled set.
        inputManager->SetButtonsEnabled(false);
    }
    if (populator) populator->GenerateOmbrelFriendsLeaderboard();
    if (engine::UIButton* gpgs = socialBtn.GetBtn()) gpgs->gameObject().setActive(true);
    // Sent as 8 when the screen opens and as 9 from OnNextClicked, so on a first run the two
    // events enclose the player's stay on it.
    if (firstRunPending()) FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::nuf, 8);
}

void LeaderBoardMenu::OnNextClicked() {
    // The results report: the player's place on the list as it was left, and how it was built.
    if (!ResultsLog::steps.empty() && ResultsLog::steps.back().kind == ResultsKind::LEADERBOARDS &&
        populator) {
        // The report is written before the panel is switched off and before TaskFinished, while
        // the last logged step is still this one. A placement of 0 means no highlighted row and is
        // stored as -1.
        const int placement = populator->PlayerPlacement();
        ResultsLog::Step& step = ResultsLog::steps.back();
        step.rank = placement > 0 ? placement : -1;
        // A list built from the backend's reply: the backend ranks the player on the whole board.
        const Zentro* z = backendClient();
        const std::shared_ptr<OmbrelLeaderboard>& board = populator->leaderboard;
        // The backend's rank replaces the row number only when the list really came from a filled
        // board. A player in row 3 among friends with a backend rank of 57 is stored as 57, with
        // backendRank set.
        if (z && z->Configured() && LeaderBoardPopulator::state == State::LOGGED_IN && board &&
            board->IsFilled() && board->playerRank > 0) {
            step.rank = board->playerRank;
            step.backendRank = true;
        }
        ResultsLog::steps.back().detail = "friends list " + engine::name(LeaderBoardPopulator::state);
        if (LeaderBoardPopulator::state == State::LOGGED_IN)
            ResultsLog::steps.back().detail += populator->DescribeFriends();
    }
    gameObject().setActive(false);
    if (ResultsSelector::IsResultsActive()) ResultsSelector::Results()->TaskFinished();
    if (firstRunPending()) FunnelEventManager::SendFunnelEvent(FunnelEventManager::EventType::nuf, 9);
}

// Runs the whole query and build again, so that the not-signed-in rows give way to the friends
// list.
void LeaderBoardMenu::OnFacebookLoggedIn() {
    if (populator) populator->GenerateOmbrelFriendsLeaderboard();
}

void LeaderBoardMenu::LaunchLeaderboards() {
    if (SocialManager* social = SocialManager::Instance()) social->leaderboards.ShowLeaderboard();
}

// Runs on entry to the opening state. The trigger set here selects which of the two counting
// states follows, and both transitions still wait for the opening state's exit time.
void LeaderBoardMenuBehaviour::onStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo&,
                                            int) {
    const script_trackables* stats = script_trackables::GetInstance();
    animator.setBool(highscoreBool, stats && stats->BeatOwnHighScore);
    animator.setTrigger(massacre() ? killsTrigger : distanceTrigger);
}

// Called by name from the animator events in the two counting states. Climbs to the object named
// "UIRoot", or to the topmost ancestor if there is none, and plays the animation found there, so
// the whole interface moves and not just this panel.
void leaderboard_events::cameraShake() {
    engine::Transform* t = transform().parent();
    if (!t) return;
    while (t->gameObject().name() != "UIRoot" && t->parent()) t = t->parent();
    if (auto* clip = t->gameObject().getComponent<engine::Animation>()) clip->play();
}

// ---- content

namespace hf::progression {
namespace {
using engine::GameObject;

engine::SpriteText& text(GameObject& parent, std::string name, std::string content = {}) {
    auto& t = engine::createChild(parent, std::move(name)).addComponent<engine::SpriteText>();
    t.setText(content);
    return t;
}

// The click handler is given by its name as text, so renaming a handler in a menu or row class
// means changing the string passed here as well.
engine::UIButton& button(GameObject& parent, std::string name, engine::Behaviour& target,
                         std::string method) {
    GameObject& g = engine::createChild(parent, std::move(name));
    g.addComponent<engine::BoxCollider>();  // the touch area
    auto& b = g.addComponent<engine::UIButton>();
    b.scriptWithMethodToInvoke = &target;
    b.methodToInvoke = std::move(method);
    return b;
}

GameObject& hidden(GameObject& parent, std::string name) {
    GameObject& g = engine::createChild(parent, std::move(name));
    g.setActive(false);
    return g;
}

// Builds one list row with every optional group hidden; the Populate methods then show only what a
// given row needs. The labels hold string keys, which the row's awake translates.
void buildRow(GameObject& row) {
    auto& item = row.addComponent<engine::SpriteListItem>();
    // The collected item carries its own extent, set here for each row made from the template.
    item.extent = 90.0f;
    auto& p = row.addComponent<LeaderBoardEntryPopulator>();
    p.placementValue = &text(row, "Placement");
    p.name = &text(row, "Name");
    GameObject& distanceGroup = hidden(row, "DistanceGroup");
    p.distance = &text(distanceGroup, "Distance");
    GameObject& killsGroup = hidden(row, "KillsGroup");
    p.kills = &text(killsGroup, "Kills");
    p.img = &engine::createChild(row, "Picture").addComponent<engine::SpriteRenderer>();
    GameObject& connect = hidden(row, "ConnectNow");
    text(connect, "Label", "TXT_CONNECT");
    button(connect, "Button", p, "OnConnectNowPressed");
    p.ConnectNow = &connect;
    GameObject& compete = hidden(row, "CompeteAgainstFriends");
    text(compete, "Label", "TXT_COMPETE_FRIENDS");
    button(compete, "Button", p, "FacebookInvite");
    p.CompeteAgainstFriends = &compete;
    p.NotSignedIn = &hidden(row, "NotSignedIn");
    p.SignedIn = &hidden(row, "SignedIn");
    GameObject& offline = hidden(row, "OfflineMessage");
    text(offline, "Label", "TXT_LEADERBOARD_OFFLINE");
    p.offlineMsg = &offline;
    auto& bar = engine::createChild(row, "Bar").addComponent<engine::SpriteToggle>();
    // SetBarActice selects between these by name.
    bar.states = {"NORMAL", "ACTIVE"};
    p.bar = &bar;
}

// The controller is built once, on first use, and shared by every panel. Its path is the opening
// state, one of two counting states, then the looping idle state.
std::shared_ptr<const engine::AnimatorController> screenStates() {
    static const std::shared_ptr<const engine::AnimatorController> states = [] {
        auto c = std::make_shared<engine::AnimatorController>("Leaderboard");
        c->addBool("highscore");
        c->addTrigger("trigger_distance");
        c->addTrigger("trigger_kills");
        c->addState("anim_leaderboardIn", 0.5f)
            .withEvent(0.0f, "startLeaderboard")
            .withBehaviour<LeaderBoardMenuBehaviour>();
        // Each counting state lasts 1.0 and raises its shake event at 1.0, so the shake falls at
        // the end of the count.
        c->addState("anim_countDistance", 1.0f).withEvent(1.0f, "cameraShake");
        c->addState("anim_countKills", 1.0f).withEvent(1.0f, "cameraShake");
        c->addState("anim_leaderboardIdle", 1.0f, true)
            .withBehaviour<InputControlBehaviour>([](InputControlBehaviour& b) {
                b.OnEnterEnabled = true;
                b.OnExitEnabled = false;
            });
        c->addTransition("anim_leaderboardIn", "anim_countDistance")
            .onTrigger("trigger_distance")
            .afterExitTime();
        c->addTransition("anim_leaderboardIn", "anim_countKills").onTrigger("trigger_kills").afterExitTime();
        c->addTransition("anim_countDistance", "anim_leaderboardIdle").afterExitTime();
        c->addTransition("anim_countKills", "anim_leaderboardIdle").afterExitTime();
        return std::shared_ptr<const engine::AnimatorController>(c);
    }();
    return states;
}
}  // namespace

// A second call registers nothing. The name must equal the default of
// LeaderBoardPopulator::EntryPrefab, or AddRow finds no template.
void registerLeaderboardTemplates(engine::Engine& e) {
    if (!e.hasTemplate("Results/LeaderboardEntry")) e.registerTemplate("Results/LeaderboardEntry", &buildRow);
}

// The row template is registered first so that the populator can create rows as soon as the menu
// is initialised. The panel is returned inactive, and its content is hidden separately until Init
// shows it.
GameObject& buildLeaderboardPanel(GameObject& parent) {
    registerLeaderboardTemplates(engine::Engine::current());
    GameObject& panel = engine::createChild(parent, "Leaderboard");
    auto& menu = panel.addComponent<LeaderBoardMenu>();
    panel.addComponent<leaderboard_events>();
    GameObject& content = hidden(panel, "Content");
    // Puts the counter and the text it drives on the same new object under the content.
    const auto counter = [&](std::string name) {
        GameObject& g = engine::createChild(content, std::move(name));
        auto& c = g.addComponent<NumberCounterAnimator>();
        c.text = &g.addComponent<engine::SpriteText>();
        return &c;
    };
    menu.coinsText = counter("CoinsTotal");
    menu.distanceTotal = counter("DistanceTotal");
    menu.distanceTotal->textFormat = NumberCounterAnimator::Format::DISTANCE;
    menu.KillsTotal = counter("KillsTotal");
    menu.mode = &text(content, "Mode");
    GameObject& list = engine::createChild(content, "FriendsList");
    auto& populator = list.addComponent<LeaderBoardPopulator>();
    populator.scrollList = &list.addComponent<engine::SpriteScrollList>();
    menu.populator = &populator;
    engine::UIButton& next = button(content, "NextButton", menu, "OnNextClicked");
    menu.sharebutton = &button(content, "ShareButton", menu, "ShareRecording");
    // Starts hidden, and Init sets its visibility again each time from screenRecordingAvailable.
    menu.sharebutton->gameObject().setActive(false);
    menu.socialBtn.GPGSBtn = &button(content, "GPGSButton", menu, "LaunchLeaderboards");
    // Hidden only until Init, which switches on whichever button the social group returns.
    menu.socialBtn.GPGSBtn->gameObject().setActive(false);
    auto& input = panel.addComponent<MenuInputRegister>();
    input.menu = &menu;
    input.rowData = {{{{&next, true, false}, {menu.socialBtn.GPGSBtn, false, false}}}};
    menu.inputManager = &input;
    panel.addComponent<engine::Animator>().setController(screenStates());
    panel.setActive(false);
    return panel;
}
}  // namespace hf::progression
