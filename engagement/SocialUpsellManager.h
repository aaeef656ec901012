#pragma once
// The social weapon offer. A friend's grave now and then takes a weapon crate's place in a run;
// picking it up lends that friend's weapon, and when the player does not own it the results offer
// it at a promotional price. The manager paces the graves (an interval shorter the more friends
// play) and picks the friend: a backend friend who plays when the social network is logged in,
// else one of nine fixed names with the default avatar.
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "engagement/FacebookFriendInfo.h"

class SocialUpsellManager {
  public:
    static SocialUpsellManager& Instance();

    // The names of the graves when no social friend is known.
    std::array<std::string, 9> TavlinFakeFriends{"Maud",   "Tobias", "Ines",    "Rafael", "Noor",
                                                 "Elliot", "Sanne",  "Kasimir", "Priya"};
    float TimeBasis = 43200.0f;      // seconds the grave interval is derived from
    float DebugTimeBasis = 1800.0f;  // the same in a debug build

    // Clears the offered weapon at run start.
    void ResetWeapon() {
        WeaponName.clear();
        ++resetCalls;
    }

    // More than basis / (game friends + 9) seconds since the last grave was collected.
    bool IsUpsellAvailable() const;
    // Seconds between graves now.
    float Interval() const;
    // Stamps the collection time (whole UTC seconds) into the profile's LAST_UPSELL_TIME.
    void UpsellCollected();
    // The last collection, in UTC seconds; 0 (the epoch start) when none.
    static double LastUpsellTime();

    void ChooseNewSocialFriend();
    FriendInfo GetRandomFriend();
    FriendInfo PickRandomTavFriend();
    struct GameFriend {
        std::string alias;
        std::int64_t userID = 0;
    };
    FriendInfo PickRandomFacebookFriend(const std::vector<GameFriend>& list);
    const FriendInfo& CurrentSocialFriend() const { return m_currentSocialFriend; }

    std::string WeaponName;  // the weapon id offered; empty when none
    FriendInfo m_currentSocialFriend;
    int resetCalls = 0;
    int friendChoices = 0;

  private:
    std::size_t Pick(std::size_t count);
    std::mt19937 rng_;
    bool seeded_ = false;
};
