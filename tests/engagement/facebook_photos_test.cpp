// Profile pictures: the week-long disk cache, the silhouette never saved, material targets that
// always download, friends' pictures, refused ids and addresses, and pictures over the loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "backend/BackendSettings.h"
#include "core/util/DateTime.h"
#include "engagement/FacebookFriendInfo.h"
#include "engagement/FacebookPhotos.h"
#include "engagement/SocialFixture.h"
#include "engine/Files.h"
#include "engine/Rendering.h"
#include "support/FakeBackend.h"

namespace hftest {
namespace {

namespace fs = std::filesystem;

// Pictures are told apart by their width: cached files are drawn 8 wide, while the in-process host
// serves 64. The clock is fixed, so a cache file's age does not depend on when the tests run.
class FacebookPhotosTest : public SocialFixture {
  protected:
    void SetUp() override {
        SocialFixture::SetUp();
        // The call hands back the clock that was in force, and TearDown needs it to undo the
        // change.
        previous = hf::Clock::setCurrent(&clock);
        photos = hf::engagement::facebookPhotos();
        renderer = &engine::GameObject::create("Row").addComponent<engine::Renderer>();
        // Starts disabled so that a test can see the renderer being switched on when its picture
        // arrives.
        renderer->setEnabled(false);
    }
    void TearDown() override {
        // The installed clock is a member of this fixture, so the process must stop pointing at it
        // before it is destroyed. The backend settings are shared too, and some tests change them.
        hf::Clock::setCurrent(previous);
        hf::backend::BackendSettings::SetCurrent(std::nullopt);
        SocialFixture::TearDown();
    }
    // The cache file written `age` ago by the test's clock.
    void writeCache(const std::string& id, std::chrono::seconds age, const std::string& bytes) {
        const std::string path = photos->GetFileName(id);
        ASSERT_TRUE(engine::Files::writeAll(path, bytes));
        // The age is counted back from the test's clock, not the machine's. Seven days before noon
        // on 1 May gives noon on 24 April, which from_sys then converts to the file clock's own
        // epoch.
        const std::chrono::sys_seconds written{std::chrono::seconds(clock.utcNow().secondsSinceEpoch()) -
                                               age};
        fs::last_write_time(path, std::chrono::file_clock::from_sys(written));
    }
    // One flat grey in three channels. The same size gives the same bytes each time, so tests can
    // compare a file's length with a newly encoded picture.
    static std::string pngOf(int w, int h) {
        std::vector<std::uint8_t> px(std::size_t(w * h * 3), 90);
        const auto png = engine::encodePNG(w, h, 3, px);
        return std::string(png.begin(), png.end());
    }
    // Gives the texture's name and width, such as "profile:10002 8", or "nothing" when no material
    // or texture is set.
    std::string shown() const {
        auto t = renderer->material() ? renderer->material()->mainTexture() : nullptr;
        return t ? t->name() + " " + std::to_string(t->width()) : "nothing";
    }

    hf::FixedClock clock{hf::DateTime{2026, 5, 1, 12, 0, 0}, hf::DateTime{2026, 5, 1, 12, 0, 0}};
    const hf::Clock* previous = nullptr;
    FacebookPhotos* photos = nullptr;
    engine::Renderer* renderer = nullptr;
};

TEST_F(FacebookPhotosTest, ACacheFileIsFreshForSixDaysAndTwentyThreeHoursAndRefetchedAtSeven) {
    using namespace std::chrono_literals;
    struct Case {
        std::chrono::seconds age;
        bool fromDisk;
    };
    // The ages sit on both sides of the limit: 167 hours is still read from disk, 168 hours is
    // fetched again.
    for (const Case c :
         {Case{0s, true}, Case{6 * 24h + 23h, true}, Case{7 * 24h, false}, Case{30 * 24h, false}}) {
        SCOPED_TRACE(std::to_string(c.age.count() / 3600) + " h");
        writeCache("10002", c.age, pngOf(8, 8));
        EXPECT_EQ(photos->DateCheck(photos->GetFileName("10002")), c.fromDisk);
        photos->GetPhotoIntoRenderer("10002", renderer);
        runFrames(4);
        // The in-process host's pictures are 64 x 64; the cached one is 8 x 8.
        EXPECT_EQ(shown(), c.fromDisk ? "profile:10002 8" : "profile:10002 64");
        EXPECT_TRUE(renderer->enabled());
        const auto size = fs::file_size(photos->GetFileName("10002"));
        // The length matches the 8 x 8 picture exactly when nothing was downloaded, so one
        // comparison covers both outcomes.
        EXPECT_EQ(size == pngOf(8, 8).size(), c.fromDisk) << "a stale file is overwritten";
        EXPECT_TRUE(photos->DateCheck(photos->GetFileName("10002"))) << "fresh again after a download";
    }
}

TEST_F(FacebookPhotosTest, ASilhouetteGetsTheDefaultAvatarAndNothingIsSaved) {
    photos->GetPhotoIntoRenderer("10004", renderer);  // Chloé has no picture of her own
    runFrames(4);
    EXPECT_EQ(shown(), "default_avatar 64");
    EXPECT_FALSE(fs::exists(photos->GetFileName("10004")));
    // The name is the same but the object is not, so a change to the row's texture leaves the
    // shared avatar as it was.
    EXPECT_NE(renderer->material()->mainTexture(), FriendInfo::DefaultAvatar()) << "a copy of it";
}

TEST_F(FacebookPhotosTest, AMaterialAlwaysDownloadsAndRefreshesTheCache) {
    using namespace std::chrono_literals;
    // At one hour old this file would satisfy a renderer, so a width of 64 below can only come
    // from a download.
    writeCache("10003", 1h, pngOf(8, 8));
    auto material = engine::Material::create("Upsell");
    photos->GetPhotoIntoMaterial("10003", material);
    runFrames(4);
    ASSERT_TRUE(material->mainTexture());
    EXPECT_EQ(material->mainTexture()->width(), 64);
    EXPECT_NE(fs::file_size(photos->GetFileName("10003")), pngOf(8, 8).size());
}

TEST_F(FacebookPhotosTest, AFriendsPictureComesFromItsAddressUnlessItIsASilhouette) {
    start(true);
    const auto& invitable = plugin().InvitableFriends();
    ASSERT_GE(invitable.size(), 3u);
    // Copies, because the calls below put the picture into the object they are given. The
    // plug-in's own list stays as it was.
    FriendInfo withPicture = invitable[0];
    FriendInfo silhouette = invitable[2];  // Élodie
    ASSERT_TRUE(silhouette.IsSilhouette);
    EXPECT_FALSE(withPicture.HasProfilePic());
    photos->GetPhotoIntoMaterial(withPicture);
    photos->GetPhotoIntoMaterial(silhouette);
    runFrames(3);
    EXPECT_TRUE(withPicture.HasProfilePic());
    EXPECT_EQ(withPicture.ProfilePic->mainTexture()->wrapMode, engine::TextureWrapMode::Repeat);
    EXPECT_FALSE(silhouette.HasProfilePic());
    EXPECT_FALSE(fs::exists(photos->GetFileName(withPicture.ID))) << "friends' pictures are not cached";
}

TEST_F(FacebookPhotosTest, FailedQueriesRefusedIdsAndAddressesChangeNothing) {
    // Each id fails in its own way: 10002 gets an error status, 10003 a plain http address on an
    // outside host, 10005 a picture of 300 KiB, and the last two are not acceptable as ids.
    FakeBackend graph;
    graph.reply("/10002/picture", {500, R"({"error":{"message":"down"}})"});
    graph.reply("/10003/picture",
                {200, R"({"data":{"is_silhouette":false,"url":"http://pictures.example.test/3.png"}})"});
    graph.reply("/10005/picture",
                {200, R"({"data":{"is_silhouette":false,"url":")" + graph.url() + R"(/big.png"}})"});
    graph.reply("/big.png", {200, std::string(300 * 1024, 'x'), "image/png"});
    hf::backend::BackendSettings loopback;
    // With the loopback allowed, the fake graph can be reached, so each refusal comes from the
    // reply or the id and not from a blocked connection.
    loopback.allowInsecureLoopback = true;
    hf::backend::BackendSettings::SetCurrent(loopback);
    sdk().settings.graphEndpoint = graph.url();
    const std::string before = shown();
    for (const char* id : {"10002", "10003", "10005", "../x", "a/b"}) {
        SCOPED_TRACE(id);
        photos->GetPhotoIntoRenderer(id, renderer);
        // Real connections take an unknown number of frames, so this waits for the routines to end
        // instead of stepping a fixed count.
        ASSERT_TRUE(pumpUntil(eng(), [&] { return photos->runningRoutines() == 0; }));
        EXPECT_EQ(shown(), before);
        // A refused id has an empty file name, for which exists() is false. The check therefore
        // holds for all five.
        EXPECT_FALSE(fs::exists(photos->GetFileName(id)));
    }
    EXPECT_EQ(photos->GetFileName("../x"), "");
    EXPECT_EQ(graph.count("/big.png"), 1u) << "fetched, then refused for its size";
    for (const LoggedRequest& r : graph.requests()) EXPECT_EQ(r.path.find(".."), std::string::npos);
    // The graph is local to this test and goes away before TearDown runs. Ending the engine here
    // closes its connections first.
    engine_.reset();
}

TEST_F(FacebookPhotosTest, PicturesComeOverTheLoopbackWhenTheSettingsAllowIt) {
    FakeBackend graph;
    graph.reply("/10002/picture",
                {200, R"({"data":{"is_silhouette":false,"url":")" + graph.url() + R"(/p/2.png"}})"});
    graph.reply("/p/2.png", {200, pngOf(16, 16), "image/png"});
    sdk().settings.graphEndpoint = graph.url();
    // The refused round has to come first. After an allowed one, the picture and its cache file
    // would already be there and "nothing" could not be seen.
    for (const bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        hf::backend::BackendSettings s;
        s.allowInsecureLoopback = allowed;
        hf::backend::BackendSettings::SetCurrent(s);
        photos->GetPhotoIntoRenderer("10002", renderer);
        ASSERT_TRUE(pumpUntil(eng(), [&] { return photos->runningRoutines() == 0; }));
        EXPECT_EQ(shown(), allowed ? "profile:10002 16" : "nothing");
        EXPECT_EQ(fs::exists(photos->GetFileName("10002")), allowed);
    }
    const auto requests = graph.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].path, "/10002/picture");
    // The picture query itself goes out without an authorization header, unlike the plug-in's own
    // graph requests.
    EXPECT_EQ(requests[0].headers.count("authorization"), 0u) << "picture reads carry no token";
    engine_.reset();
}

}  // namespace
}  // namespace hftest
