// The backend settings and "hollowfield backend ping" as a user meets them, against the
// loopback fake backend.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "AppRunner.h"
#include "support/EngineFixture.h"
#include "support/FakeBackend.h"

namespace {

using hftest::FakeBackend;
using hftest::FakeReply;
constexpr auto run = hftest::runLine;

std::string settingsFor(const FakeBackend& backend) {
    return R"({"server_url": ")" + backend.url() + R"(/base",
  "library_app_key": "fake-app-key", "library_secret_hex": "0102030405060708",
  "library_control_hex": "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf", "allow_insecure_loopback": true})";
}

std::filesystem::path write(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << text;
    return file;
}

TEST(BackendPing, HandshakesAndPrintsTheAddressAndTheRoundTrip) {
    hftest::TempDir dir;
    FakeBackend backend;
    backend.reply("/base/handshake", {200, R"({"address":")" + backend.url() + R"(/api"})"});
    const auto file = write(dir.path() / "backend.json", settingsFor(backend));
    const auto r = run("backend ping --backend-config " + file.string(), dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("address: " + backend.url() + "/api\n"), std::string::npos) << r.out;
    EXPECT_TRUE(std::regex_search(r.out, std::regex(R"(round trip: \d+\.\d ms)"))) << r.out;
    EXPECT_EQ(r.err, "");
    const auto log = backend.requests();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].path, "/base/handshake");
    EXPECT_NE(log[0].body.find(R"("key":"fake-app-key")"), std::string::npos);
}

TEST(BackendPing, AFailedHandshakeSaysWhyAndExits1) {
    hftest::TempDir dir;
    FakeBackend backend;
    struct Case {
        FakeReply reply;
        const char* says;
    } cases[] = {
        {{500, "{}"}, "handshake failed: HTTPUnhandled, HTTP status 500"},
        {{200, R"({"address":"http://example.test/api"})"}, "the returned address was refused"},
        {{200, R"({"nothing":1})"}, "the reply has no address"},
    };
    const auto file = write(dir.path() / "backend.json", settingsFor(backend));
    for (const auto& c : cases) {
        backend.reply("/base/handshake", c.reply);
        const auto r = run("backend ping --backend-config " + file.string(), dir.path());
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(r.out.find("ready"), std::string::npos) << r.out;
    }
}

TEST(BackendPing, WithoutSettingsItIsOfflineAndExits1) {
    hftest::TempDir dir;
    const auto r = run("backend ping", dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no backend settings"), std::string::npos) << r.err;
}

TEST(BackendSettingsFile, AnInvalidFileStopsEveryBootingCommandWithExit2) {
    hftest::TempDir dir;
    const auto bad = write(dir.path() / "bad.json", R"({"server_url": "http://api.example.test"})");
    for (const std::string command : {"backend ping", "play --runs 1", "menu", "run --frames 1"}) {
        const auto r = run(command + " --backend-config " + bad.string(), dir.path());
        EXPECT_EQ(r.status, 2) << command << "\n" << r.out;
        EXPECT_NE(r.err.find("backend settings " + bad.string() + ": "), std::string::npos)
            << command << r.err;
    }
    const auto missing =
        run("play --runs 1 --backend-config " + (dir.path() / "none.json").string(), dir.path());
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("no such file"), std::string::npos) << missing.err;
    // The data dir's own file is read too.
    write(dir.path() / "data" / "backend.json", "{not json");
    const auto own = run("play --runs 1", dir.path());
    EXPECT_EQ(own.status, 2);
    EXPECT_NE(own.err.find("not valid JSON"), std::string::npos) << own.err;
}

TEST(BackendSettingsFile, APlayedSessionHandshakesWithTheDataDirsBackend) {
    hftest::TempDir dir;
    FakeBackend backend;
    backend.reply("/base/handshake", {200, R"({"address":")" + backend.url() + R"(/api"})"});
    write(dir.path() / "data" / "backend.json", settingsFor(backend));
    const auto r = run("--runs 1", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("session: 1 of 1 runs played"), std::string::npos) << r.out;
    EXPECT_EQ(backend.count("/base/handshake"), 1u);
}

TEST(BackendSettingsFile, WithoutAFileTheGamePlaysOfflineAndSaysSoOnce) {
    hftest::TempDir dir;
    FakeBackend backend;
    const auto r = run("play --runs 2 --max-seconds 5 --verbose", dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    std::size_t n = 0;
    for (std::size_t at = 0; (at = r.err.find("playing offline", at)) != std::string::npos; ++at) ++n;
    EXPECT_EQ(n, 1u) << r.err;
    EXPECT_TRUE(backend.requests().empty());
}

}  // namespace
