#pragma once
// Frequency rules for offer popups (connect, rate, sponsored offer, notifications), measured in
// games played: the games before the first showing, the games between showings and the most
// showings. Counters live in the device-only profile table; the game count is the synchronised
// counter timesPlayed. The backend may replace a rule's numbers.
#include <map>
#include <string>
#include <string_view>

#include "core/util/Variant.h"
#include "engine/Object.h"

class PopupConfig {
  public:
    PopupConfig() = default;
    PopupConfig(std::string_view name, int prereq, int between, int max);

    // Reads lastSeen and timesShown from the profile (absent reads as 0).
    void LoadData(std::string_view name);
    // Server numbers: "prereq_games", "games_between", "max_views"; absent or not a number is 0.
    void SetValues(const hf::Variant& data);
    bool ShouldShowPopup(int timesPlayed) const;
    // Counts a showing at the current timesPlayed and writes both counters.
    void Shown(std::string_view name);
    int GetTimesShown() const { return timesShown; }

    int prereqGames = -1;
    int gamesBetween = -1;
    int maxViews = -1;
    int lastSeen = 0;
    int timesShown = 0;
};

class PopupConfigManager : public engine::Behaviour {
    HF_BEHAVIOUR(PopupConfigManager, engine::Behaviour)

    // The app root's rule manager, added to it when missing; null without an app root.
    static PopupConfigManager* ForAppRoot();

    void start() override { Begin(); }
    // The start-up work (carry-over, built-in rules), once.
    void Begin();

    bool ShouldShowPopup(std::string_view popName) const;
    bool ReachedPrereq(std::string_view popName) const;
    void PopupShown(std::string_view popName);
    int GetTimesShown(std::string_view popName) const;
    void SetValues(std::string_view popName, const hf::Variant& data);
    const PopupConfig* Find(std::string_view popName) const;

    std::map<std::string, PopupConfig, std::less<>> configs;
    bool profileValuesSet = false;

  private:
    bool begun_ = false;

  public:
    static std::string LastSeenKey(std::string_view name) { return std::string(name) + "_LAST_SEEN"; }
    static std::string TimesShownKey(std::string_view name) { return std::string(name) + "_TIMES_SHOWN"; }
};
