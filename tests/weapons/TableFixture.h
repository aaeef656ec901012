/*
 * Lets table tests write their own XML tables and run an engine that reads them. A row starts from
 * a full set of default attributes, to which a case applies only the overrides it cares about;
 * rows are then joined and wrapped in a root element. The fixture writes that text into its
 * resources folder and starts engines on the folder. Tables load on first use, so write them
 * before anything reads them, or restart the engine afterwards.
 */
#pragma once
// An engine over a resources folder of its own, with builders for weapon and dog row elements
// that carry every attribute their tables read.
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/Hollowfield.h"
#include "support/EngineFixture.h"

namespace hftest {

using Attrs = std::vector<std::pair<std::string, std::string>>;

// Row elements that carry every attribute their tables read, and whole table texts.
struct TableRows {
    // Attributes shared by weapon and dog rows, then the overrides (replacing or adding).
    static std::string element(const std::string& tag, Attrs attrs, const Attrs& overrides) {
        // Overrides are applied in order. A known name has its value replaced in place and a new
        // name is added at the end, so a name given twice keeps the later value and still appears
        // once in the row.
        for (const auto& [k, v] : overrides) {
            bool replaced = false;
            for (auto& a : attrs)
                if (a.first == k) {
                    a.second = v;
                    replaced = true;
                }
            if (!replaced) attrs.emplace_back(k, v);
        }
        std::string out = "  <" + tag;
        // Values are written as they are, without escaping, so they must already be valid inside a
        // quoted attribute. An empty value is still written, as name="", which differs from
        // dropping the attribute.
        for (const auto& [k, v] : attrs)
            if (v != "\x01") out += " " + k + "=\"" + v + "\"";  // "\x01" drops the attribute
        return out + "/>\n";
    }

    // Gives four store prefixes with two empty ids each, such as ios_purchase_id, followed by the
    // menu attributes. The tab is WEAPON by default, which dog() has to replace.
    static Attrs storeAndMenu() {
        Attrs a;
        for (const char* p : {"ios_", "google_play_", "amazon_", "facebook_"}) {
            a.emplace_back(std::string(p) + "purchase_id", "");
            a.emplace_back(std::string(p) + "promo_id", "");
        }
        Attrs menu = {{"image_name", "img"},      {"image_type", "weapon_image"}, {"name_title", "T"},
                      {"description_title", "D"}, {"armory_index", "1"},          {"hardcore_index", "1"},
                      {"tab_category", "WEAPON"}, {"extra_description", "X"}};
        a.insert(a.end(), menu.begin(), menu.end());
        return a;
    }

    // The id also fills trackable_type and prefab_name. Overriding "id" alone leaves those two on
    // the argument: weapon("a") with id set to "b" still has prefab_name "a".
    static std::string weapon(const std::string& id, const Attrs& overrides = {}) {
        Attrs a = {{"enabled", "true"},
                   {"id", id},
                   {"trackable_type", id},
                   {"prefab_name", id},
                   {"type", "hitscan"},
                   {"attack_range", "50"},
                   {"min_range", "2"},
                   {"attack_spread", "6"},
                   {"reload_time", "0.5"},
                   {"damage", "1"},
                   {"max_targets", "1"},
                   {"shots_in_burst", "1"},
                   {"area_width", "0"},
                   {"area_depth", "0"},
                   {"ammo_warning", "2"},
                   {"wind_up_time", "0"},
                   {"wind_down_interupt", "0"},
                   {"attack_pause", "0"},
                   {"ammo_modifier", "1"},
                   {"fire_rate", "2"},
                   {"attack_time", "0.5"},
                   {"shots_before_reload", "-1"},
                   {"projectile_prefab_name", ""},
                   {"in_bundle", "false"},
                   {"ammo_icon", "ICON"},
                   {"grave_asset_id", "grave"},
                   {"bonus_weighting", "1"},
                   {"ammo", "5"},
                   {"ammo_random_low", "1"},
                   {"ammo_random_high", "2"},
                   {"stats_range", "1"},
                   {"stats_rate_of_fire", "1"},
                   {"stats_capacity", "1"},
                   {"is_premium", "false"},
                   {"mission_unlock_level", "-1"},
                   {"fast_unlock_cost", "0"},
                   {"fast_unlock_discount_cost", "0"},
                   {"weapon_upgrade", ""}};
        // Joined before element() runs, so a caller can override or drop store and menu attributes
        // as well.
        const Attrs rest = storeAndMenu();
        a.insert(a.end(), rest.begin(), rest.end());
        return element("weapon", a, overrides);
    }

    // Takes the profile index and cloud id as arguments because they have no default here. The
    // resource name comes from the id, so "rex" gives "dog_rex".
    static std::string dog(const std::string& id, int profileIndex, const std::string& cloudId,
                           const Attrs& overrides = {}) {
        Attrs a = {{"id", id},
                   {"profile_index", std::to_string(profileIndex)},
                   {"cloud_id", cloudId},
                   {"resource_name", "dog_" + id},
                   {"in_bundle", "false"},
                   {"is_premium", "false"},
                   {"fast_unlock_cost", "100"},
                   {"fast_unlock_discount_cost", "75"},
                   {"daily_challenge_complete", "-1"}};
        const Attrs rest = storeAndMenu();
        a.insert(a.end(), rest.begin(), rest.end());
        // The DOG tab goes in front of the caller's overrides. Since the later value wins, a case
        // can still choose another tab.
        Attrs o = {{"tab_category", "DOG"}};
        o.insert(o.end(), overrides.begin(), overrides.end());
        return element("companion", a, o);
    }

    // Rows are joined by the caller and already end in a line break. An empty string gives a valid
    // table with no rows.
    static std::string table(const std::string& root, const std::string& rows) {
        return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<" + root + ">\n" + rows + "</" + root + ">\n";
    }
};

class TableFixture : public EngineFixture, public TableRows {
  protected:
    // Starts the engine itself instead of through the base class's SetUp, so that the first engine
    // already reads this folder. The folder is created before that.
    void SetUp() override {
        resources_ = dir_.path() / "resources";
        std::filesystem::create_directories(resources_);
        restartOnResources();
    }

    // A new engine reading the folder (the tables load anew on first use).
    void restartOnResources() {
        // Only the resource path differs from the default configuration.
        auto cfg = defaultConfig();
        cfg.resourcesPath = resources_;
        makeEngine(cfg);
    }

    void writeResource(const std::string& name, const std::string& text) {
        // The name comes without its extension, and an existing file is replaced. The stream is a
        // temporary, so the file is closed and complete when this returns.
        std::ofstream(resources_ / (name + ".xml"), std::ios::binary) << text;
    }

    static Hollowfield& makeAppRoot(bool freemiumOff) {
        engine::GameObject& go = engine::GameObject::create("Hollowfield");
        // The object stays inactive while the flag is set, so the component sees the chosen value
        // when activation starts it.
        go.setActive(false);
        auto& root = go.addComponent<Hollowfield>();
        root.deactivateFreemiumFeatures = freemiumOff;
        go.setActive(true);
        return root;
    }

    // Set in SetUp, and needed by both restartOnResources and writeResource.
    std::filesystem::path resources_;
};

}  // namespace hftest
