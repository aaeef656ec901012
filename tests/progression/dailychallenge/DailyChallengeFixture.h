#pragma once
// The run tests' app root with a challenge manager of the test's own: its rows, the mission
// level and the UTC clock are set before it first wakes.
#include <memory>
#include <string>
#include <vector>

#include "core/util/DateTime.h"
#include "engine/ui/SpriteText.h"
#include "progression/dailychallenge/DailyChallengeManager.h"
#include "progression/missions/script_microgoalManager.h"
#include "run/RunFixture.h"

namespace hftest {

class DailyChallengeFixture : public RunFixture {
  protected:
    using DC = DailyChallengeManager;
    using Id = PlayerProfile::CloudId;
    using Mode = Hollowfield::GAME_MODE;
    using Status = DC::DCRewardStatus;

    // A screen's label text, or "<none>" when the screen has no such label.
    static std::string text(const engine::Ref<engine::SpriteText>& t) { return t ? t->text() : "<none>"; }
    static bool shown(const engine::Ref<engine::GameObject>& g) { return g && g->activeInHierarchy(); }

    static std::shared_ptr<DC::Challenge> row(std::string id, DC::CriteriaType criteria, int amount, Mode mode,
                                              DC::ContentType type, std::string content, int rewards = 250) {
        auto r = std::make_shared<DC::Challenge>();
        r->ID = std::move(id);
        r->criteria = criteria;
        r->criteria_amount = amount;
        r->mode = mode;
        r->contentType = type;
        r->content = std::move(content);
        r->rewards = rewards;
        return r;
    }

    // Seven challenges: weapon challenges of the pistol family, dog challenges of the mastiff.
    static DailyChallengeData::Rows sevenRows() {
        DailyChallengeData::Rows rows;
        for (int i = 0; i < 7; ++i)
            rows.push_back(row("c" + std::to_string(i), i % 2 ? DC::CriteriaType::KILLS : DC::CriteriaType::DISTANCE,
                               100, Mode(i % 4), i == 3 ? DC::ContentType::DOG : DC::ContentType::WEAPON,
                               i == 3 ? "mastiff" : "pistol"));
        return rows;
    }

    void setNow(const hf::DateTime& utc) { eng().time().utcSeconds = double(utc.secondsSinceEpoch()); }
    // Both the profile and the live manager, so the manager's own load keeps it.
    void setLevel(int level) {
        PlayerProfile::SetInt(PlayerProfile::CloudId::MICROGOAL_LEVEL, level);
        root->microgoalManager->microgoalLevel = level;
    }

    // A new manager in place of the app root's (on a child of the root, so it is kept across
    // scenes like the root's own), woken now: its first set-up runs.
    DC& freshManager(DailyChallengeData::Rows rows) {
        if (root->dailyChallengeManager) root->dailyChallengeManager->setEnabled(false);
        engine::GameObject& go = engine::createChild(root->gameObject(), "DailyChallenges");
        go.setActive(false);
        DC& dc = go.addComponent<DC>();
        dc.data = std::move(rows);
        root->dailyChallengeManager = &dc;
        go.setActive(true);
        return dc;
    }

    static std::string stored(Id id) { return PlayerProfile::GetString(id); }
    static int storedInt(Id id) { return PlayerProfile::GetInt(id); }
};

}  // namespace hftest
