/*
 * Checks ProfileDump, which reads a data folder and writes its stored profile texts as one JSON
 * document to the first stream and its complaints to the second. The tests fill the preferences
 * through the fixture's engine, stop it, and then dump the folder. The result is 0 on success and
 * 1 for a missing folder or a damaged table.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "core/profile/PlayerProfile.h"
#include "core/profile/ProfileDump.h"
#include "engine/Files.h"
#include "engine/Prefs.h"
#include "support/EngineFixture.h"

namespace {

using P = PlayerProfile;

class ProfileDumpTest : public hftest::EngineFixture {
  protected:
    // Stops the test's engine (the dump runs its own) and returns the data folder.
    std::filesystem::path stopEngine() {
        // Copied before the reset, because the configuration goes away with the engine.
        auto folder = eng().config().persistentDataPath;
        engine_.reset();
        return folder;
    }
};

TEST_F(ProfileDumpTest, PrintsBothTablesAndKeptTextsWithoutTheDeviceIdAndChangesNothing) {
    P::SetInt(P::CloudId::PLAYTHROUGHS, 3);
    P::SetString(P::CloudId::DateLastPlayed, "31/12/2025");
    P::SetLocalString(P::LocalId::GUID, "3f2c9a1e-7b4d-4e8a-9c21-5d6e7f8a9b0c");
    P::SaveToDevice();
    engine::Prefs::setString(std::string(P::CLOUD_DATA_KEY) + ".bad", "{\"#$&_VERSION\":2}");
    engine::Prefs::save();
    const auto folder = stopEngine();
    // Taken after the engine has stopped, so a later difference could only come from the dump.
    const auto before = engine::Files::readAll(folder / "prefs.json");

    std::ostringstream out, err;
    ASSERT_EQ(ProfileDump(folder, out, err), 0);
    const auto doc = nlohmann::json::parse(out.str());
    EXPECT_EQ(doc["#$&_CLOUDDATA_1"]["PLAYTHROUGHS"], 3);
    EXPECT_EQ(doc["#$&_CLOUDDATA_1"]["DateLastPlayed"], "31/12/2025");
    EXPECT_EQ(doc["#$&_LOCALDATA_1"]["GUID"], "<redacted>");
    EXPECT_EQ(doc["#$&_CLOUDDATA_1.bad"]["#$&_VERSION"], 2);
    EXPECT_EQ(engine::Files::readAll(folder / "prefs.json"), before);
}

TEST_F(ProfileDumpTest, ReportsAMissingFolderAndTextsThatAreNotTables) {
    std::ostringstream out, err;
    EXPECT_EQ(ProfileDump(dir_.path() / "nowhere", out, err), 1);
    EXPECT_NE(err.str().find("no data folder at"), std::string::npos);

    engine::Prefs::setString(std::string(P::LOCAL_DATA_KEY), "not json");
    engine::Prefs::save();
    const auto folder = stopEngine();
    std::ostringstream out2, err2;
    ASSERT_EQ(ProfileDump(folder, out2, err2), 1) << "a damaged table is reported";
    // A damaged text is replaced by a note giving its length, 8 for "not json", so the output
    // still parses as JSON and shows none of it.
    EXPECT_EQ(nlohmann::json::parse(out2.str())["#$&_LOCALDATA_1"],
              "<not a profile table: 8 characters, not shown>");
    EXPECT_NE(err2.str().find("#$&_LOCALDATA_1 does not read as a profile table"), std::string::npos);
}

}  // namespace
