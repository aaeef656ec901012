// Remote configuration against the loopback fake: the fetch, the offline cache, the payload
// cycle that settles and notifies once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/RemoteConfigService.h"
#include "backend/ServicesFixture.h"
#include "core/storage/KeyValueStorage.h"

namespace hftest {
namespace {

using namespace Tavlin::Ombrel;
using Tavlin::Core::Storage::KeyValueStorage;
using RS = RemoteConfigResource::ResourceState;

// Tests set a reply with serve(), run a cycle with fetch(), then look at the service, the reports
// and the stored text. A reply stays in place until it is replaced, so a second fetch may reuse
// it.
class RemoteConfigTest : public ServicesFixture {
  protected:
    // Looked up on each use, so that after restartOffline() the calls reach the restarted service
    // without a test having to renew a pointer.
    std::shared_ptr<RemoteConfigService> config() { return service<RemoteConfigService>(); }
    // Builds the payload member with its url on the fake. The file name also goes into the guid,
    // so "p1.txt" gives "g-p1.txt"; id, alias and version are the same for all payloads.
    std::string payload(const std::string& file, const std::string& hash, int crc) const {
        return R"({"guid":"g-)" + file + R"(","id":7,"url":")" + backend.url() + "/files/" + file +
               R"(","hash":")" + hash + R"(","alias":"a","crc":)" + std::to_string(crc) + R"(,"version":1})";
    }
    void serve(const std::string& resources) {
        backend.reply("/api/app_config/get", {200, R"({"resources":)" + resources + "}"});
    }
    // Fetches all and waits for the one report; the reports seen are counted.
    bool fetch() {
        // Cleared for each cycle, so the count below covers this fetch alone and tests can compare
        // the whole list afterwards.
        reports.clear();
        auto op = config()->RequestLatestConfig(true, [this](bool ok) { reports.push_back(ok); });
        pump([&] { return op->IsComplete; });
        // The extra steps come after completion to catch a second report that arrives late.
        settle(3);
        EXPECT_EQ(reports.size(), 1u) << "one report per cycle";
        // A cycle that never completes also gives false, so tests that expect a failure compare
        // the reports as well.
        return op->IsComplete && op->Data;
    }
    // Reads the storage directly and not through the service, so tests see exactly what a restart
    // would find. If the key is absent the text stays empty.
    static std::string cached() {
        std::string text;
        KeyValueStorage::TryGetValue<std::string>(RemoteConfigService::c_offlineResourcesKey, text);
        return text;
    }
    std::vector<bool> reports;
};

TEST_F(RemoteConfigTest, AFetchIsCachedAndARestartedServiceReadsItOffline) {
    // Of the four entries, the object without the resource members and the bare 5 are skipped, and
    // the other two still load.
    serve(
        R"([{"resource_name":"VersionNumber","resource_version":"7","key_values":{"versionNumberAndroid":"1.2.10","count":3}},
              {"bad":1}, 5, {"resource_name":"Tuning","resource_version":"2","key_values":{"spawn":"fast"}}])");
    EXPECT_FALSE(config()->ConfigLoadedFromServer());
    ASSERT_TRUE(fetch());
    EXPECT_TRUE(config()->ConfigLoadedFromServer());
    EXPECT_TRUE(config()->ConfigPayloadsLoaded());
    ASSERT_EQ(config()->Resources().size(), 2u);
    auto version = config()->GetResource("VersionNumber");
    ASSERT_TRUE(version);
    EXPECT_EQ(version->State(), RS::LoadedOnline);
    EXPECT_EQ(version->GetResourceValue("versionNumberAndroid", "-"), "1.2.10");
    EXPECT_EQ(version->GetResourceValue("count", "absent"), "absent") << "a number is left out";
    // The cache is written from the accepted resources and not copied from the reply: the two bad
    // entries and the numeric "count" are missing, and there is no payload member where none was
    // sent.
    EXPECT_EQ(
        cached(),
        R"([{"resource_name":"VersionNumber","resource_version":"7","key_values":{"versionNumberAndroid":"1.2.10"}},)"
        R"({"resource_name":"Tuning","resource_version":"2","key_values":{"spawn":"fast"}}])");
    // The fetch was forced, so no held versions go out. The version number is sent as a JSON
    // number and the platform as text.
    const auto msg = lastMessage("/api/app_config/get");
    EXPECT_EQ(json(*msg.find("app_version_num")), "0");
    EXPECT_EQ(json(*msg.find("platform")), R"("android")");
    EXPECT_FALSE(msg.contains("resource_versions"));
    EXPECT_FALSE(msg.contains("session_id"));

    // The restarted service has only the stored text to start from, so the states must read as
    // offline and nothing counts as loaded from the server.
    auto& m = restartOffline();
    (void)m;
    ASSERT_EQ(config()->Resources().size(), 2u);
    EXPECT_EQ(config()->GetResource("Tuning")->State(), RS::LoadedOffline);
    EXPECT_EQ(config()->GetResource("Tuning")->GetResourceValue("spawn", ""), "fast");
    EXPECT_FALSE(config()->ConfigLoadedFromServer());
    // Offline the fetch is refused at once and the cache stays.
    reports.clear();
    auto op = config()->RequestLatestConfig(true, [this](bool ok) { reports.push_back(ok); });
    // There is no pump before this check, so the callback must already have run inside
    // RequestLatestConfig.
    EXPECT_EQ(reports, std::vector<bool>{false});
    EXPECT_TRUE(op->IsComplete);
    EXPECT_EQ(config()->Resources().size(), 2u);
}

// Each row fails at a different point: an error object, "resources" that is an object and not a
// list, a status of 500, and a body that is not JSON.
TEST_F(RemoteConfigTest, FailedFetchesLeaveTheResourcesAndTheCache) {
    serve(R"([{"resource_name":"A","resource_version":"1"}])");
    ASSERT_TRUE(fetch());
    // One good fetch comes first, so there is something to lose; the stored text must stay the
    // same to the byte.
    const std::string before = cached();
    for (const FakeReply& r :
         {FakeReply{200, R"({"error":{"code":1001}})"}, FakeReply{200, R"({"resources":{}})"},
          FakeReply{500, "{}"}, FakeReply{200, "not json", "text/plain"}}) {
        SCOPED_TRACE(r.body);
        backend.reply("/api/app_config/get", r);
        EXPECT_FALSE(fetch());
        EXPECT_EQ(reports, std::vector<bool>{false});
        // A failed fetch leaves this flag false even though the earlier resources are still held
        // and usable.
        EXPECT_FALSE(config()->ConfigPayloadsLoaded());
        EXPECT_EQ(cached(), before);
        ASSERT_TRUE(config()->GetResource("A"));
    }
}

// A reply is the full set and not a change to it: what it leaves out is removed. An empty list is
// therefore a success, unlike the empty object in the test above.
TEST_F(RemoteConfigTest, AnEmptyListClearsTheResourcesAndTheCache) {
    serve(R"([{"resource_name":"A","resource_version":"1"},{"resource_name":"B","resource_version":"1"}])");
    ASSERT_TRUE(fetch());
    serve(R"([{"resource_name":"B","resource_version":"2"}])");
    ASSERT_TRUE(fetch());
    EXPECT_FALSE(config()->GetResource("A")) << "a resource the reply does not list is gone";
    EXPECT_EQ(config()->GetResource("B")->Version(), "2");
    serve("[]");
    ASSERT_TRUE(fetch());
    EXPECT_TRUE(config()->Resources().empty());
    // The emptied set is stored as an empty list, so a restart does not bring back the older
    // resources.
    EXPECT_EQ(cached(), "[]");
    restartOffline();
    EXPECT_TRUE(config()->Resources().empty());
}

TEST_F(RemoteConfigTest, AnUnchangedPayloadIsNotDownloadedAgain) {
    backend.reply("/files/p1.txt", {200, "one", "text/plain"});
    backend.reply("/files/p2.txt", {200, "two", "text/plain"});
    const auto withPayload = [&](const std::string& file, const std::string& hash, int crc) {
        return R"([{"resource_name":"Pack","resource_version":"1","payload":)" + payload(file, hash, crc) +
               "}]";
    };
    serve(withPayload("p1.txt", "h1", 11));
    ASSERT_TRUE(fetch());
    // The pointer is held across the fetches on purpose, to show that the service updates the same
    // resource object instead of replacing it.
    auto pack = config()->GetResource("Pack");
    ASSERT_TRUE(pack->Payload);
    EXPECT_EQ(pack->PayloadLoadedState(), RemoteConfigResource::PayloadState::Downloaded);
    EXPECT_EQ(pack->Payload->text(), "one");
    EXPECT_EQ(backend.count("/files/p1.txt"), 1u);
    // The same hash and CRC: the finished download is kept and the cycle settles at once.
    ASSERT_TRUE(fetch());
    EXPECT_EQ(backend.count("/files/p1.txt"), 1u);
    // A matching resource keeps its identity, so code that holds it stays up to date.
    EXPECT_EQ(config()->GetResource("Pack"), pack);
    // A new CRC is a new payload.
    serve(withPayload("p2.txt", "h1", 12));
    ASSERT_TRUE(fetch());
    EXPECT_EQ(backend.count("/files/p2.txt"), 1u);
    // Read through the pointer from the first fetch, so the new payload has to arrive in the old
    // object.
    EXPECT_EQ(pack->Payload->text(), "two");
    // The cache keeps the payload's description, which is what lets a restarted service download
    // it without a new fetch.
    EXPECT_NE(cached().find(R"("payload":{"guid":"g-p2.txt","id":7,)"), std::string::npos) << cached();
}

TEST_F(RemoteConfigTest, AFailedPayloadReportsFalseAndTheNextCycleFetchesItAgain) {
    // No reply is set for this file, so the configuration itself arrives and only the payload
    // download fails.
    serve(R"([{"resource_name":"Pack","resource_version":"1","payload":)" + payload("gone.txt", "h", 3) +
          "}]");
    EXPECT_FALSE(fetch());
    EXPECT_EQ(reports, std::vector<bool>{false});
    // True here means that the cycle has settled, not that the payloads succeeded; the failure
    // shows in the report and in the resource's Error state.
    EXPECT_TRUE(config()->ConfigPayloadsLoaded());
    EXPECT_EQ(config()->GetResource("Pack")->PayloadLoadedState(), RemoteConfigResource::PayloadState::Error);
    backend.reply("/files/gone.txt", {200, "back", "text/plain"});
    ASSERT_TRUE(fetch());
    // The count includes the failed attempt: one request from each cycle.
    EXPECT_EQ(backend.count("/files/gone.txt"), 2u);
}

TEST_F(RemoteConfigTest, PayloadsOfTheHeldResourcesDownloadOfflineAndASettledCycleAnswersAtOnce) {
    backend.reply("/files/p.txt", {200, "bytes", "text/plain"});
    // Written before the restart, because the service has to find the resource when it starts; no
    // configuration is fetched in this test.
    KeyValueStorage::SetValue(
        std::string(RemoteConfigService::c_offlineResourcesKey),
        R"([{"resource_name":"Pack","resource_version":"1","key_values":{},"payload":)" +
            payload("p.txt", "h", 9) + "}]");
    restartOffline();
    std::vector<bool> seen;
    auto op = config()->DownloadConfigPayloads([&](bool ok) { seen.push_back(ok); });
    // The download needs steps to run, so it cannot be complete yet; this sets it apart from the
    // second call, which is.
    EXPECT_FALSE(op->IsComplete);
    ASSERT_TRUE(pump([&] { return op->IsComplete; }));
    EXPECT_EQ(seen, std::vector<bool>{true});
    EXPECT_FALSE(config()->ConfigLoadedFromServer()) << "an offline cycle";
    auto again = config()->DownloadConfigPayloads([&](bool ok) { seen.push_back(ok); });
    // Checked without a pump in between: with the payload already downloaded, the answer must come
    // within the call, and the file's count stays at 1.
    EXPECT_TRUE(again->IsComplete);
    EXPECT_TRUE(again->Data);
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
    EXPECT_EQ(backend.count("/files/p.txt"), 1u);
}

// Only an unforced fetch tells the server what is held, as a map from resource name to version
// text. The null callback shows that a report is optional.
TEST_F(RemoteConfigTest, WithoutForceTheHeldVersionsAreSent) {
    serve(R"([{"resource_name":"A","resource_version":"1.5"}])");
    ASSERT_TRUE(fetch());
    auto op = config()->RequestLatestConfig(false, nullptr);
    ASSERT_TRUE(pump([&] { return op->IsComplete; }));
    // The first fetch sent a request to the same path, so it is the latest one that must be read.
    EXPECT_EQ(json(*lastMessage("/api/app_config/get").find("resource_versions")), R"({"A":"1.5"})");
}

TEST_F(RemoteConfigTest, ABadCacheStartsEmptyAndDuplicatesKeepTheLast) {
    // The rows are broken JSON, valid JSON that is an object and not a list, and a list that names
    // "A" twice.
    for (const std::string& text :
         {std::string("{not json"), std::string(R"({"resource_name":"A"})"),
          std::string(R"([{"resource_name":"A","resource_version":"1","key_values":{"k":"old"}},)"
                      R"({"resource_name":"A","resource_version":"2","key_values":{"k":"new"}}])")}) {
        KeyValueStorage::SetValue(std::string(RemoteConfigService::c_offlineResourcesKey), text);
        restartOffline();
        // Only the duplicate row is a list, so its first character is enough to tell which result
        // to expect.
        if (text.front() == '[') {
            ASSERT_EQ(config()->Resources().size(), 1u);
            EXPECT_EQ(config()->GetResource("A")->GetResourceValue("k", ""), "new");
        } else {
            EXPECT_TRUE(config()->Resources().empty()) << text;
        }
    }
}

// With the points gone, "1.2.10" reads as 1210 and "1.2.9" as 129. Empty text, a letter, or a
// number too large for 32 bits gives no value, so callers must check before using the result.
TEST(DotlessVersionNumber, PointsAreRemovedBeforeTheNumberIsRead) {
    struct Case {
        const char* text;
        std::optional<std::int32_t> number;
    } cases[] = {{"1.2.10", 1210},
                 {"1.2.9", 129},
                 {"1.0.0", 100},
                 {"12", 12},
                 {"", std::nullopt},
                 {"1.x", std::nullopt},
                 {"99999999999", std::nullopt}};
    for (const auto& c : cases) EXPECT_EQ(DotlessVersionNumber(c.text), c.number) << c.text;
    // As the version notice compares them: 1.2.10 is newer than 1.2.9.
    EXPECT_GT(*DotlessVersionNumber("1.2.10"), *DotlessVersionNumber("1.2.9"));
}

}  // namespace
}  // namespace hftest
