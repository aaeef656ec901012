// Writes and reads a profile-like JSON tree of about 100 KB with our code and, on the same
// text, with nlohmann-json.
#include "core/util/Json.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using hf::Variant;
using hf::VariantDict;
using hf::VariantList;

// Deterministic stand-in for a saved player profile: counters, flags, texts, small tables and
// a run history, with the occasional non-ASCII text.
Variant makeProfile(std::size_t targetBytes) {
    // The fixed seed repeats the same sequence in each run. The generator works modulo 2^64, where
    // the low bits repeat after short periods, so next() drops 33 bits and returns the upper 31.
    // Adding or removing a draw changes all the values after it.
    std::uint64_t state = 12345;
    auto next = [&] {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return state >> 33;
    };
    VariantDict profile;
    profile.set("#$&_VERSION", 1);
    int i = 0;
    // Measuring the size means serialising the whole tree, so it is done once per 50 entries. The
    // result therefore passes the target by less than one batch. The index i runs on across
    // batches, which keeps the numbered keys distinct.
    while (Tavlin::Core::JSON::Serialise(Variant(profile)).size() < targetBytes) {
        for (int k = 0; k < 50; ++k, ++i) {
            const std::string id = std::to_string(i);
            switch (next() % 8) {
                case 0:
                    profile.set("Goal_" + id + "_Progress", static_cast<int>(next() % 5000));
                    break;
                case 1:
                    profile.set("weapon" + id + "unlocked", static_cast<int>(next() % 2));
                    break;
                case 2:
                    // Amounts with cents, from 0.01 to about 1000: a draw of 12345 gives about
                    // 123.46. Most have no exact binary form, so the writer has to find digits for
                    // them.
                    profile.set("purchaseAmount" + id, static_cast<double>(next() % 100000) / 100.0 + 0.01);
                    break;
                case 3: {
                    std::string date = "01/03/2024";
                    // Replaces the second digit of the first field with '1' to '9', so that field
                    // runs from 01 to 09 and is never 00.
                    date[1] = static_cast<char>('1' + next() % 9);
                    profile.set("DateLastPlayed" + id, date);
                } break;
                case 4: {
                    VariantDict turns;
                    for (int w = 0; w < 6; ++w)
                        turns.set(std::to_string(next() % 40), static_cast<int>(next() % 4));
                    profile.set("RECENTLY_UNLOCKED_WEAPON_LIST" + id, Variant(std::move(turns)));
                    break;
                }
                case 5: {
                    VariantList runs;
                    for (int r = 0; r < 4; ++r) {
                        // Dividing by 37 gives floats with long fractions, such as 100 / 37 =
                        // 2.7027..., beside the short integers.
                        runs.push_back(Variant::dict({{"distance", static_cast<int>(next() % 20000)},
                                                      {"kills", static_cast<int>(next() % 300)},
                                                      {"speed", static_cast<float>(next() % 1000) / 37.0f},
                                                      {"mode", "CLASSIC"}}));
                    }
                    profile.set("RunHistory" + id, Variant(std::move(runs)));
                    break;
                }
                case 6: {
                    // Holds a two-byte and a three-byte UTF-8 character, and quotes that must be
                    // escaped in JSON.
                    std::string name = "Jos\xC3\xA9 \"the runner\" \xE2\x82\xAC";
                    name += id;
                    profile.set("playerName" + id, name);
                } break;
                default:
                    // Stored as text, not as a number, so it is written in quotes.
                    profile.set("LAST_UPSELL_TIME" + id, std::to_string(1700000000 + next() % 10000000));
                    break;
            }
        }
    }
    return Variant(std::move(profile));
}

// Built on the first call and kept, so later callers get the same tree. text() is serialised from
// it, which gives our reader and the nlohmann cases the same input.
const Variant& tree() {
    static const Variant t = makeProfile(100 * 1024);
    return t;
}

const std::string& text() {
    static const std::string s = Tavlin::Core::JSON::Serialise(tree());
    return s;
}

void OurWriter(benchmark::State& state) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = Tavlin::Core::JSON::Serialise(tree());
        bytes += out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void OurReader(benchmark::State& state) {
    for (auto _ : state) {
        // The value is destroyed at the end of each pass, so freeing the tree is part of the
        // measured time, as it is in ReferenceReader.
        Variant v = Tavlin::Core::JSON::Deserialise(text());
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}

// J selects the object type: nlohmann::json keeps keys sorted, while ordered_json keeps them in
// insertion order.
template <typename J>
void ReferenceWriter(benchmark::State& state) {
    // Parsed before the loop, so only dump() is timed. The bytes are counted from its own output,
    // whose length may differ from that of text().
    const J j = J::parse(text());
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string out = j.dump();
        bytes += out.size();
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

template <typename J>
void ReferenceReader(benchmark::State& state) {
    for (auto _ : state) {
        J j = J::parse(text());
        benchmark::DoNotOptimize(j);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}

BENCHMARK(OurWriter);
BENCHMARK(OurReader);
BENCHMARK(ReferenceWriter<nlohmann::json>)->Name("NlohmannWriter");
BENCHMARK(ReferenceReader<nlohmann::json>)->Name("NlohmannReader");
BENCHMARK(ReferenceWriter<nlohmann::ordered_json>)->Name("NlohmannOrderedWriter");
BENCHMARK(ReferenceReader<nlohmann::ordered_json>)->Name("NlohmannOrderedReader");

}  // namespace

BENCHMARK_MAIN();
