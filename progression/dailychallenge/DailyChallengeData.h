#pragma once
// The daily challenge table "daily_challenge_data": one row per challenge, in table order; the
// position of a row is its challenge index. There is no non-premium variant.
#include <memory>
#include <string>
#include <vector>

#include "core/Hollowfield.h"
#include "core/data/DataLoader.h"
#include "core/data/DataSet.h"
#include "engine/Enum.h"

namespace dailychallenge {
HF_ENUM(CriteriaType, int, KILLS, DISTANCE)
HF_ENUM(ContentType, int, WEAPON, DOG)
}  // namespace dailychallenge

class DailyChallengeRow : public DataSet {
  public:
    using CriteriaType = dailychallenge::CriteriaType;
    using ContentType = dailychallenge::ContentType;

    void Init() override;

    std::string ID;  // sent to analytics
    CriteriaType criteria = CriteriaType::KILLS;
    int criteria_amount = 0;                                        // kills, or metres
    Hollowfield::GAME_MODE mode = Hollowfield::GAME_MODE::CLASSIC;  // the only mode whose runs count
    int rewards = 0;                                                // coins
    ContentType contentType = ContentType::WEAPON;
    // Weapon challenge: the weapon family's trackable id; dog challenge: the dog row's id.
    std::string content;
};

class DailyChallengeData : public DataLoader<DailyChallengeRow, DailyChallengeData> {
  public:
    using Data = DailyChallengeRow;
    using CriteriaType = dailychallenge::CriteriaType;
    using ContentType = dailychallenge::ContentType;
    using Rows = std::vector<std::shared_ptr<Data>>;

    std::string GetFilePath() override { return "daily_challenge_data"; }
};
