// A played session, through the program: what the analytics back ends would receive is in
// analytics.jsonl, and no device id, token or receipt is in it or in the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>

#include "platform/DevicePlugins.h"
#include "support/EngineFixture.h"

namespace {

// Plays a two-run session through the real program, then checks the files it left behind. The
// program's exit status comes first, then analytics.jsonl is parsed line by line to collect the
// back ends and the engine's event names. Last, the device ids and any GUID in the save are
// searched for in the analytics and both output streams, so those files must be complete before
// this helper reads them.
std::string readAll(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(AnalyticsSession, APlayedSessionReportsToEveryBackEndWithoutIdentifiers) {
    hftest::TempDir dir;
    const auto data = dir.path() / "data";
    const auto out = dir.path() / "out.txt";
    const auto err = dir.path() / "err.txt";
    const std::string command = std::string("\"") + HF_APP_PATH + "\" play --data-dir \"" + data.string() +
                                "\" --runs 2 --verbose > \"" + out.string() + "\" 2> \"" + err.string() +
                                "\"";
    ASSERT_EQ(std::system(command.c_str()), 0) << readAll(err);

    const auto file = data / "analytics.jsonl";
    ASSERT_TRUE(std::filesystem::exists(file));
    std::ifstream in(file);
    std::string line;
    std::set<std::string> providers;
    std::multiset<std::string> engineNames;
    int lines = 0;
    while (std::getline(in, line)) {
        ++lines;
        // With exceptions off, a malformed line gives a discarded value, which the next check
        // reports along with the line itself.
        const auto j = nlohmann::ordered_json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << line;
        ASSERT_TRUE(j.contains("provider") && j.contains("name") && j["attributes"].is_object()) << line;
        providers.insert(j["provider"].get<std::string>());
        if (j["provider"] == "engine") engineNames.insert(j["name"].get<std::string>());
        // The app back end always gets the original name, last.
        if (j["provider"] == "app") {
            ASSERT_FALSE(j["attributes"].empty()) << line;
            // The ordered JSON type keeps keys as written; the plain one would sort them, and the
            // last key would prove nothing.
            EXPECT_EQ((--j["attributes"].end()).key(), "orig_name") << line;
        }
    }
    EXPECT_GT(lines, 0);
    EXPECT_EQ(providers, (std::set<std::string>{"app", "cloud", "engine"}));
    EXPECT_EQ(engineNames.count("Game Start"), 2u);
    EXPECT_EQ(engineNames.count("Game End"), 2u);

    // The identifiers the stand-in device hands out, and any the save holds.
    const hf::platform::DeviceAnswers device;
    std::vector<std::string> secrets{*device.androidId, *device.advertisingId};
    const std::string prefs = readAll(data / "prefs.json");
    if (auto at = prefs.find("GUID\\\":\\\""); at != std::string::npos) {
        // The save holds JSON inside a JSON string, so its quotes are escaped. The text searched
        // for, GUID\":\", is 9 characters long, and the value runs up to the backslash of its
        // closing \".
        const std::size_t start = at + 9;
        secrets.push_back(prefs.substr(start, prefs.find('\\', start) - start));
    }
    const std::string everything = readAll(file) + readAll(out) + readAll(err);
    for (const auto& s : secrets) {
        // An empty string is found at position 0 of any text, so the search below would fail
        // without a leak.
        ASSERT_FALSE(s.empty());
        EXPECT_EQ(everything.find(s), std::string::npos) << s;
    }
    for (const char* name : {"\"Receipt\"", "\"UDID\"", "\"AdvertizingID\"", "Token\""})
        EXPECT_EQ(readAll(file).find(name), std::string::npos) << name;
}

}  // namespace
