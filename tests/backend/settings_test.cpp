/*
 * Checks how backend settings are parsed from JSON text and loaded from disk, and which server
 * addresses are accepted. The tests of bad settings use broken literals or a valid text altered in
 * one place, and look for the part of the message that names the key or the rule. The loading test
 * works with real files in a temporary directory, and the address test runs a table of literals
 * through a single predicate.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "backend/BackendSettings.h"
#include "backend/ServerAddress.h"
#include "support/EngineFixture.h"

namespace hftest {
namespace {

using hf::backend::BackendSettings;
using Tavlin::Ombrel::IsAcceptedServerAddress;

const std::string kValid = R"({
  "server_url": "https://api.example.test/v1",
  "library_app_key": "fake-app-key",
  "library_secret_hex": "0102030405",
  "library_control_hex": "a0a1a2a3a4a5a6a7a8a9aaabacadaeaf",
  "zentro_url": "https://zentro.example.test",
  "zentro_app_key": "fake-zentro-key",
  "zentro_app_secret": "fake-zentro-secret",
  "log_level": "informational",
  "upgrade_url": "https://store.example.test/app"
})";

TEST(BackendSettingsTest, ReadsEveryKey) {
    std::string error;
    const auto s = BackendSettings::Parse(kValid, error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->serverUrl, "https://api.example.test/v1");
    EXPECT_EQ(s->librarySecret, (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(s->libraryControl[0], 0xA0);
    EXPECT_EQ(s->libraryControl[15], 0xAF);
    EXPECT_EQ(s->zentroAppSecret, "fake-zentro-secret");
    EXPECT_EQ(s->logLevel, Tavlin::Ombrel::OmbrelLogLevel::Informational);
    // The valid text has no key for this or for the upgrade title, so both checks see defaults.
    EXPECT_FALSE(s->allowInsecureLoopback);
    EXPECT_EQ(s->upgradeTitle, "APP MUST SET");
}

TEST(BackendSettingsTest, InvalidFilesSayWhy) {
    // Cuts from the quoted key to the end of its line, comma included, which relies on the valid
    // text having one key per line. The key must be present, and it must not be the last one, or
    // the comma before it would be left dangling.
    auto without = [](const std::string& key) {
        std::string text = kValid;
        const auto at = text.find("\"" + key + "\"");
        const auto end = text.find('\n', at);
        text.erase(at, end - at + 1);
        return text;
    };
    // Inserts the pair just after the opening brace. A key that is already there is removed first,
    // so log_level, for example, appears once and with the new value.
    auto with = [&](const std::string& key, const std::string& value) {
        std::string text = kValid.find("\"" + key + "\"") == std::string::npos ? kValid : without(key);
        text.insert(text.find('{') + 1, "\"" + key + "\": " + value + ",");
        return text;
    };
    struct Case {
        std::string text;
        const char* says;
    } cases[] = {
        {"{", "not valid JSON"},
        {R"({"server_url": "secret-looking-text" ,,})", "not valid JSON"},
        {"[]", "not a JSON object"},
        {without("server_url"), "\"server_url\" is missing"},
        {without("library_secret_hex"), "\"library_secret_hex\" is missing"},
        {with("colour", "\"red\""), "unknown key \"colour\""},
        {with("allow_insecure_loopback", "\"yes\""), "true or false"},
        {with("log_level", "\"loud\""), "off, informational or full"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(BackendSettings::Parse(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        // Settings hold secrets, so even a syntax error must not echo its input. Only the second
        // row contains this text; the other rows pass this check trivially.
        EXPECT_EQ(error.find("secret-looking-text"), std::string::npos) << "no file text in the message";
    }
    std::string text = kValid, error;
    // Three digits are left, and an odd count cannot form whole bytes.
    text.replace(text.find("0102030405"), 10, "010");
    EXPECT_FALSE(BackendSettings::Parse(text, error));
    EXPECT_NE(error.find("library_secret_hex"), std::string::npos);
    text = kValid;
    // This leaves 30 digits, still an even count, so it is the length rule that has to reject
    // them.
    text.replace(text.find("a0a1"), 4, "a0");
    EXPECT_FALSE(BackendSettings::Parse(text, error));
    EXPECT_NE(error.find("32 hex digits"), std::string::npos);
    text = kValid;
    text.replace(text.find("https://api"), 5, "http");
    EXPECT_FALSE(BackendSettings::Parse(text, error));
    EXPECT_NE(error.find("https only"), std::string::npos);
}

TEST(BackendSettingsTest, LoadsFromTheDataDirOrTheNamedFile) {
    TempDir dir;
    // With no file named, a missing backend.json is not an error: both settings and error come
    // back empty. A file that was named but does not exist is reported.
    auto none = hf::backend::LoadBackendSettings(dir.path().string(), "");
    EXPECT_FALSE(none.settings);
    EXPECT_TRUE(none.error.empty());
    auto named = hf::backend::LoadBackendSettings(dir.path().string(), (dir.path() / "nope.json").string());
    EXPECT_EQ(named.error, "no such file");
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the next load reads the file.
    std::ofstream(dir.path() / "backend.json") << kValid;
    auto found = hf::backend::LoadBackendSettings(dir.path().string(), "");
    ASSERT_TRUE(found.settings) << found.error;
    EXPECT_EQ(found.settings->libraryAppKey, "fake-app-key");
}

TEST(ServerAddressTest, OnlyAbsoluteHttpsOrLoopbackHttpWhenAllowed) {
    struct Case {
        const char* address;
        bool allowLoopback;
        bool accepted;
    } cases[] = {
        {"https://api.example.test", false, true},
        {"https://api.example.test:8443/v1/", false, true},
        {"https://[2001:db8::1]/v1", false, true},
        {"http://api.example.test", false, false},
        {"http://api.example.test", true, false},
        {"http://127.0.0.1:8080/x", false, false},
        {"http://127.0.0.1:8080/x", true, true},
        {"http://127.1.2.3", true, true},
        {"http://localhost:1/x", true, true},
        {"http://[::1]:99/x", true, true},
        {"http://127.0.0.1.example.test", true, false},
        {"http://128.0.0.1", true, false},
        {"/api", true, false},
        {"ftp://example.test", true, false},
        {"https://", false, false},
        {"https://user:pw@api.example.test", false, false},
        {"https://api.example.test/a b", false, false},
        {"https://api.example.test:99999", false, false},
        {"HTTPS://api.example.test", false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsAcceptedServerAddress(c.address, c.allowLoopback), c.accepted)
            << c.address << " loopback " << c.allowLoopback;
}

}  // namespace
}  // namespace hftest
