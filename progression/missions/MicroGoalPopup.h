#pragma once
// The in-run notice of an achieved goal: goals wait in the order achieved, one shown per launch.
#include <deque>
#include <string>

#include "progression/missions/script_microgoals.h"
#include "ui/hud/InGamePopupManager.h"

class MicroGoalPopup : public InGamePopup {
    HF_BEHAVIOUR(MicroGoalPopup, InGamePopup)

    void MicrogoalAchieved(const script_microgoals& goal) { goals.push_back(goal); }
    // Shows the oldest waiting goal's name on the child text "txt_desc_challenges".
    void LaunchPopup() override;

    std::deque<script_microgoals> goals;
    std::string lastShown;  // the display name of the last goal shown
};
