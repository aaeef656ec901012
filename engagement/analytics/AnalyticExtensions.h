#pragma once
// The game's analytics vocabulary: event and attribute names are the member names, with
// underscores sent as blanks, and every event made here carries the mandatory attributes.
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engagement/analytics/Analytics.h"
#include "engine/Enum.h"

class AnalyticExtensions {
  public:
    HF_NESTED_ENUM(Type, int, Test, Coin_Upsell_Selected, Coin_Upsell_Cancelled, Game_Start, Game_End,
                   New_User_Flow, New_User_Flow_End, Real_Purchase_Success, Real_Purchase_Fail,
                   Consume_Purchase_Success, Consume_Purchase_Fail, Virtual_Currency_Gained,
                   Virtual_Currency_Spent, Skip_Goal, Unlock_All_Weapons, Unlock_Weapon, Upsell_Button_Click,
                   Hardcore_Weapon_Selection, Bad_Run, User_Info_Report, Social_Upsell_No, Social_Upsell_Yes,
                   FB_CC_Shown, FB_CC_Opened, Daily_Challenge_Upsell_No, Daily_Challenge_Upsell_Yes,
                   Ad_Campaign_Event, Trial_Of_The_Vale, challenge, Rate_Game_Popup,
                   Enable_Notifications_Popup, Invite_Friends_Popup, IVIShown, Store_Enter,
                   Full_Price_Purchases, CTA_Event)

    HF_NESTED_ENUM(Attribute, int, Play_Time_In_Seconds, Type, Amount_Spent, Amount_Gained, Performance,
                   Channel, Control_Scheme_Idx, Token_Pack_ID, Total_After, Goal_Name, Total_Currency,
                   Total_Distance, Total_Games_Played, Total_Kills, IAP_ID, Progress, Perk_Name,
                   Perk_Skip_Ahead, Perk_Starting_Weapon, Perk_Ammo_Boost, Perk_More_Drops, Perk_Dog,
                   Perk_Barrels, Run_Distance, Source, Weapon_Index, Weapon_Name, Zombie_Pack_Name,
                   Error_String, Game_Mode, Bought_IAP, Leaderboard_Visits, Num_Purchases, Hardcore_Weapon_1,
                   Hardcore_Weapon_2, Hardcore_Weapon_3, Failed_Condition, Leaderboard_Type, Perk_Battery,
                   Perk_Distance750, Perk_Brighter_Light, Perk_More_Lightning, Device, Platform, OS, Version,
                   Locale, Dog_pack_Name, Controller_name, Link_Store_Type, Brand, Campaign_ID, Converted,
                   Impression_Type, Impression_Seconds, Impression_Count, Placement, Screen, Trial_State,
                   Trial_ID, Trial_Criteria, Trial_Type, Trial_Content, Daily_Challenge_version,
                   Daily_Challenge_Progression, IVIOrigin, ImpressionName, CountType, CTA_Category,
                   CTA_SubCategory, ImpressionVersion, ImpressionsThisSession, FlowPlacement,
                   SecondsIntoSession, RecentScreen, Seconds_Since_Prior_Impression, RecentGameMode,
                   Session_Count, Conversion_Count, Max_Level_Reached, Form_Factor, Display_Mode)

    // Attribute values in insertion order; none stands for an absent value.
    using AttributeMap = std::vector<std::pair<Attribute, std::optional<std::string>>>;

    static std::string GetEventName(Type t);
    static std::string GetAttributeName(Attribute a, bool stripUnderscores);

    static Tavlin::Analytics::AnalyticEvent CreateEvent(Type type);
    static Tavlin::Analytics::AnalyticEvent CreateEvent(const std::string& name);
    static void SetString(Tavlin::Analytics::AnalyticEvent& e, Attribute attibute, const std::string& value,
                          bool stripUnderscores);
    static void SetInt(Tavlin::Analytics::AnalyticEvent& e, Attribute attibute, int value);
    // Every value as text: absent gives "null", empty gives "empty".
    static void SetAttributes(Tavlin::Analytics::AnalyticEvent& e, const AttributeMap& args);

    static std::string NullCheck(const std::optional<std::string>& value);
    static std::string NullCheck(const std::string& s);
    static std::string NullCheck(const char* s) {
        return s ? NullCheck(std::string(s)) : NullCheck(std::nullopt);
    }
    template <typename T>
    requires std::is_arithmetic_v<T>
    static std::string NullCheck(T value) {
        return NullCheck(hf::platform::scalarText(Tavlin::Analytics::AttributeValue(value)));
    }

    // Player progress, purchases, play time and the backend user id, in a fixed order.
    static void SetMandatoryAttributes(Tavlin::Analytics::AnalyticEvent& e);
    // The backend user id as decimal text; "0" without a backend client.
    static std::string OmbrelID();
    // The last mode unlock index unlocked when asking 0, 1, 2, 3 in turn (0 when none is).
    static int WorldProgress();
};
