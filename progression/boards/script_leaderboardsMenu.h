#pragma once
// The front end's leaderboards screen "LeaderboardsMenu": one backend board at a time as a column
// of rows (name, score, rank) with the player's own row marked, stepped through with the left and
// right buttons. A board shows only while the backend account is bound to the social network;
// otherwise, offline or logged out, the status line says why.
#include <memory>
#include <string>

#include "backend/Zentro.h"
#include "engine/Enum.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/SpriteText.h"
#include "engine/ui/SpriteToggle.h"
#include "engine/ui/UIButton.h"
#include "progression/boards/SocialManager.h"
#include "ui/BaseMenu.h"

class OmbrelLeaderboard;
class StringTable;
class script_orvekExtras;
class script_uiCamera;

class script_leaderboardsMenu : public BaseMenu {
    HF_BEHAVIOUR(script_leaderboardsMenu, BaseMenu)
    HF_METHODS(HF_METHOD(LeaveLeaderboards), HF_METHOD(ToggleLeaderboard), HF_METHOD(NextLeaderboard),
               HF_METHOD(PreviousLeaderboard), HF_METHOD(LaunchLeaderboards), HF_METHOD(FacebookInvite),
               HF_METHOD(OnFacebookLoggedIn), HF_METHOD(FacebookCancelled))

  public:
    HF_NESTED_ENUM(TIMES, int, TODAY, WEEK, ALL_TIME)

    void NextButton() override;
    void PreviousButton() override;
    void TabLeft() override { PreviousLeaderboard(); }
    void TabRight() override { NextLeaderboard(); }
    void MoveUpATier(bool startAtEndOfTier, int specificTier, int specificButton,
                     bool usePrevTierButton) override;

    void start() override;
    void update() override;
    void onDestroy() override { stopAllRoutines(); }

    // Called each time the panel is brought in.
    void Init();
    void LeaveLeaderboards();
    void GenerateLeaderboards();
    void ClearLeaderboard();
    void CreateLeaderboardEntries();
    // Waits for the board's reply (no limit), then shows its entries.
    engine::Routine FillLeaderboards(std::shared_ptr<OmbrelLeaderboard> board);
    void FillOutOfString();
    void FillLine(int line);
    void SetBackgroundColor(int line, const Zentro::LeaderboardEntry& entry);
    // The loading dots, until stopped.
    engine::Routine AnimatedLoading();
    void HideButtons(int boardNumber);
    void EnableDailyButton(bool enable);
    std::string GetLeaderboardID(int index) const;
    std::string GetLeaderboardName(int index) const;
    int GetLeaderBoardCount() const;
    int GetOmbrelLeaderboardType() const;
    void ToggleLeaderboard();
    void NextLeaderboard();
    void PreviousLeaderboard();
    void PopulateLeaderBoard(int boardIndex);
    void LaunchLeaderboards();
    void FacebookInvite();
    void OnFacebookLoggedIn();
    void FacebookCancelled();

    engine::Ref<engine::GameObject> leaderboardsRoot;
    engine::Ref<engine::GameObject> leaderboardsBackgrounds;
    std::string leaderboardEntryPrefab;  // the row template's name
    int numEntries = 10;
    float lineSeparation = -60.0f;
    engine::Ref<engine::SpriteToggle> leaderboardToggle;
    engine::Ref<engine::SpriteText> leaderboardHeader;
    engine::Ref<engine::SpriteText> outOfCounter;
    engine::Ref<engine::GameObject> facebookButton;
    SocialButtonGroup socialBtn;
    engine::Ref<engine::UIButton> backButton, leftButton, rightButton, inviteFriendsButton;
    TIMES times = TIMES::ALL_TIME;
    std::shared_ptr<OmbrelLeaderboard> ombrelleaderboards;
    int leaderboardType = 1;
    engine::Ref<script_orvekExtras> extras;
    engine::Ref<Zentro> zentro;
    bool started_ = false;
    bool initPending_ = false;
    engine::Ref<script_uiCamera> uiCam;
    int boardNumber = 0;
    bool popupShown = false;
    engine::Ref<StringTable> strings;

    // The grey colour tag of the status line.
    static constexpr const char* kGrey = "[#6b706e]";

  private:
    void setHeader();
    std::string translate(const std::string& id) const;
    void setStatus(const std::string& text);
    void hideRows();
};
