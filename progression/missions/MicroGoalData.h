#pragma once
// The mission table ("micro_goals_data", "micro_goals_non_premium_data" without the freemium
// features): goal rows, three to a mission in document order, and coin rows giving each mission
// number's reward, goal skip price and milestone flag.
#include <string>
#include <vector>

#include "core/data/DataLoader.h"
#include "progression/missions/script_microgoals.h"

class MicroGoalRow : public DataSet {
  public:
    void Init() override;

    script_microgoals::MG_TYPE goal = script_microgoals::MG_TYPE::SINGLE_RUN_KILLS;
    script_microgoals::MG_CATEGORY category = script_microgoals::MG_CATEGORY::KILLS;
    std::string name;
    int target = 0;
    int restriction = 0;
};

class MicroGoalCoinRow : public DataSet {
  public:
    void Init() override;

    int ID = 0;  // mission number, from 1
    int coinReward = 0;
    int skipCost = 0;
    bool milestone = false;
};

class MicroGoalData : public DataLoader<MicroGoalRow, MicroGoalData> {
  public:
    using Data = MicroGoalRow;
    using CoinData = MicroGoalCoinRow;

    MicroGoalData() = default;

    std::string GetFilePath() override {
        return ChooseResource("micro_goals_data", "micro_goals_non_premium_data");
    }

    // The row of that mission number; else the highest non-milestone row below it; else the
    // first row. An empty coin list answers a row of zeros (and logs it).
    const CoinData& GetCoinData(int ID) const;
    const std::vector<CoinData>& CoinSet() const { return _CoinSet; }

  protected:
    // Goal rows go to the rows, coin rows to the coin list; a row that is neither is ignored.
    void SetUpData() override;

  private:
    std::vector<CoinData> _CoinSet;
};
