#pragma once
// The game services' achievements. Resetting them is an empty operation on this platform; the
// requests are counted so a caller can be checked.
class SocialAchievements {
  public:
    static void ResetAchievements();
    static int ResetRequests() { return s_resetRequests; }

  private:
    static inline int s_resetRequests = 0;
    friend struct SocialAchievementsReset;
};
