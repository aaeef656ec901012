// Saving a full profile (every cloud key filled, some dictionaries) to the preferences store, and
// loading it cold (the first profile read after a start). Goal: each under 1 ms.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "core/profile/PlayerProfile.h"
#include "core/profile/ProfileJson.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/StaticRegistry.h"

namespace {

using P = PlayerProfile;

void fillProfile() {
    int n = 0;
    for (P::CloudId id : engine::members<P::CloudId>()) {
        const std::string& key = P::GetCloudKey(id);
        ++n;
        if (key.rfind("AMMO_", 0) == 0 || id == P::CloudId::purchaseAmount) {
            P::SetFloat(id, 0.1f * float(n));
        } else if (id == P::CloudId::DateLastPlayed || id == P::CloudId::DC_LAST_DAILY_CHALLENGE_DATE ||
                   id == P::CloudId::LAST_UPSELL_TIME || id == P::CloudId::DC_CURRENT_TRIAL_CONTENT ||
                   id == P::CloudId::purchaseCurrency || id == P::CloudId::firstBoot) {
            P::SetString(id, "31/12/2025 23:59:59 \u00e9");
        } else if (id == P::CloudId::RECENTLY_UNLOCKED_WEAPON_LIST) {
            auto d = std::make_shared<ProfileIntDict>();
            for (int w = 1; w <= 12; ++w) (*d)[w] = w % 4;
            P::SetIntDict(id, d);
        } else if (id == P::CloudId::PerkBoostExpiryTimes || id == P::CloudId::PERKS_LEVELS) {
            auto d = std::make_shared<ProfileDictionary>();
            for (int k = 0; k < 8; ++k)
                d->set("perk_" + std::to_string(k), hf::Variant(std::int64_t{1767225600} + k));
            P::SetDictionary(id, d);
        } else {
            P::SetInt(id, n * 1000 + 7);
        }
    }
    for (int slot = 0; slot < 3; ++slot)
        P::SetIndexedString(P::CloudId::ACTIVE_GOAL, slot, "GOAL_KILL_ZOMBIES");
    for (int slot = 0; slot < 3; ++slot) P::SetLocalInt(P::LocalId::WEAPON_SELECTION, slot, slot + 1);
    P::SetLocalString(P::LocalId::GUID, "3f2c9a1e-7b4d-4e8a-9c21-5d6e7f8a9b0c");
    P::SetLocalString(P::LocalId::LANGUAGE, "english");
    auto message = std::make_shared<ProfileDictionary>();
    message->set("id", hf::Variant("rare_set_3"));
    message->set("expiry", hf::Variant(std::int64_t{1767830400}));
    P::SetLocalDictionary(P::LocalId::RareWeaponSetActive, message);
    P::SetZentroProfileVersion("1767225600123");
}

void BM_ProfileSave(benchmark::State& state) {
    engine::Engine eng(engine::EngineConfig{});
    fillProfile();
    P::Save();
    state.counters["cloud_bytes"] = double(engine::Prefs::getString(P::CLOUD_DATA_KEY).size());
    for (auto _ : state) {
        P::Save();
        engine::Log::clear();
    }
}
BENCHMARK(BM_ProfileSave)->Unit(benchmark::kMicrosecond);

// The profile's own share of a save: the cloud table to its stored text, without the store's file.
void BM_ProfileCloudTableToText(benchmark::State& state) {
    engine::Engine eng(engine::EngineConfig{});
    fillProfile();
    for (auto _ : state) benchmark::DoNotOptimize(writeProfileTable(*P::GetCloudData()));
}
BENCHMARK(BM_ProfileCloudTableToText)->Unit(benchmark::kMicrosecond);

// Parsing both stored texts into tables, the version checks and the store save of a start.
void BM_ProfileColdLoad(benchmark::State& state) {
    engine::Engine eng(engine::EngineConfig{});
    fillProfile();
    P::SaveToDevice();
    for (auto _ : state) {
        engine::StaticRegistry::resetAll();  // forgets the loaded tables, as a restart does
        benchmark::DoNotOptimize(P::GetInt(P::CloudId::PLAYTHROUGHS));
        engine::Log::clear();
    }
    if (P::GetCloudData()->size() < 144) state.SkipWithError("the profile did not load");
}
BENCHMARK(BM_ProfileColdLoad)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
