// The bundle cache over real HTTP to the loopback fake: keyed by (address, version, CRC), the
// CRC-32 checked before use, kept in the cache folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/ContentBundles.h"
#include "engine/Http.h"
#include "support/EngineFixture.h"
#include "support/FakeBackend.h"

namespace hftest {
namespace {

using engine::ContentBundle;
using engine::ContentBundleCache;

// Puts the bundle cache through downloads, cache hits, refusals and damaged files, with a local
// server that counts the requests. SetUp encodes one small bundle, takes its CRC and serves the
// bytes; load then asks for it, and done runs the engine until the request ends, since nothing
// arrives without frames. Tests tell a cache hit from a fetch by the request count, and a kept
// copy by the files in the folder. The loopback permission is static and outlives a test, so
// TearDown puts the former one back.
class ContentBundlesHttpTest : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        // The fake serves plain http on loopback.
        savedLoopback = ContentBundleCache::insecureLoopbackAllowed;
        ContentBundleCache::insecureLoopbackAllowed = [] { return true; };
        bytes =
            ContentBundleCache::encode(ContentBundle{{{"splash", "DLC/splash"}, {"axe", "DLC/weapons/axe"}}});
        crc = ContentBundleCache::crc32(bytes);
        backend.reply("/packs/a.hfpack", {200, bytes, "application/octet-stream"});
        url = backend.url() + "/packs/a.hfpack";
    }
    // Takes the address from url at the time of the call, so a test can point url elsewhere
    // between two loads.
    std::shared_ptr<engine::BundleRequest> load(int version, std::uint32_t c) {
        return ContentBundleCache::current().loadFromCacheOrDownload(url, version, c);
    }
    bool done(const std::shared_ptr<engine::BundleRequest>& r) {
        return pumpUntil(eng(), [&] { return r->isDone(); });
    }
    // With an error code instead of an exception, a folder that was never created simply counts as
    // zero files.
    std::size_t filesKept() {
        const auto folder = eng().config().temporaryCachePath / "bundles";
        std::error_code ec;
        std::size_t n = 0;
        for (auto it = std::filesystem::directory_iterator(folder, ec);
             !ec && it != std::filesystem::directory_iterator(); ++it)
            ++n;
        return n;
    }

    void TearDown() override {
        ContentBundleCache::insecureLoopbackAllowed = savedLoopback;
        EngineFixture::TearDown();
    }

    std::function<bool()> savedLoopback;
    FakeBackend backend;
    std::string bytes, url;
    std::uint32_t crc = 0;
};

TEST_F(ContentBundlesHttpTest, TwoDownloadsOfTheSameBundleMakeOneGet) {
    auto first = load(3, crc);
    // Asked before any frame runs, while the first request is still open, so the second must join
    // it instead of starting its own GET.
    auto second = load(3, crc);
    ASSERT_TRUE(done(first));
    ASSERT_TRUE(done(second));
    EXPECT_EQ(first->error(), "");
    EXPECT_EQ(second->error(), "");
    ASSERT_TRUE(second->bundle());
    EXPECT_TRUE(second->bundle()->contains("axe"));
    EXPECT_EQ(backend.count("/packs/a.hfpack"), 1u);
    // Later asks of the same key are cache hits; another version fetches.
    auto third = load(3, crc);
    ASSERT_TRUE(done(third));
    EXPECT_EQ(backend.count("/packs/a.hfpack"), 1u);
    // The version is part of the key: the same address and CRC under version 4 bring a second GET
    // and a second file.
    auto otherVersion = load(4, crc);
    ASSERT_TRUE(done(otherVersion));
    EXPECT_EQ(backend.count("/packs/a.hfpack"), 2u);
    EXPECT_EQ(filesKept(), 2u);
}

TEST_F(ContentBundlesHttpTest, ACrcMismatchIsAnErrorAndTheBytesAreNotKept) {
    // Flipping the lowest bit gives a CRC that surely differs from the right one.
    auto r = load(3, crc ^ 1u);
    ASSERT_TRUE(done(r));
    EXPECT_NE(r->error().find("CRC mismatch"), std::string::npos) << r->error();
    EXPECT_EQ(r->bundle(), nullptr);
    EXPECT_EQ(filesKept(), 0u);
    EXPECT_FALSE(ContentBundleCache::current().isVersionCached(url, 3));
    // The right CRC then fetches again.
    auto good = load(3, crc);
    ASSERT_TRUE(done(good));
    EXPECT_EQ(good->error(), "");
    EXPECT_EQ(backend.count("/packs/a.hfpack"), 2u);
}

TEST_F(ContentBundlesHttpTest, ANoCrcRequestIsRefusedWithoutAFetch) {
    // A CRC given as zero and one left out are refused alike, before any request reaches the
    // server.
    auto zero = load(3, 0);
    auto missing = ContentBundleCache::current().loadFromCacheOrDownload(url, 3);
    ASSERT_TRUE(done(zero));
    ASSERT_TRUE(done(missing));
    EXPECT_NE(zero->error().find("no CRC"), std::string::npos);
    EXPECT_NE(missing->error().find("no CRC"), std::string::npos);
    EXPECT_TRUE(backend.requests().empty());
}

TEST_F(ContentBundlesHttpTest, FailedFetchesReportTheirCause) {
    backend.reply("/packs/missing.hfpack", {404, "gone", "text/plain"});
    backend.reply("/packs/junk.hfpack", {200, "junk", "text/plain"});
    url = backend.url() + "/packs/missing.hfpack";
    auto notFound = load(1, 7);
    url = backend.url() + "/packs/junk.hfpack";
    // The CRC is right for these bytes, so the request passes that check and has to fail on
    // decoding. For the missing file the CRC never matters, as the status ends it first.
    auto junk = load(1, ContentBundleCache::crc32("junk"));
    ASSERT_TRUE(done(notFound));
    ASSERT_TRUE(done(junk));
    EXPECT_NE(notFound->error().find("HTTP status 404"), std::string::npos) << notFound->error();
    EXPECT_NE(junk->error().find("not a content bundle"), std::string::npos) << junk->error();
    EXPECT_EQ(filesKept(), 0u);
}

TEST_F(ContentBundlesHttpTest, AKeptCopyServesTheNextStartAndADamagedOneIsFetchedAgain) {
    ASSERT_TRUE(done(load(3, crc)));
    // A new engine loses what the old one held in memory, so an unchanged request count proves
    // that the file on disk answered.
    makeEngine();  // a restart on the same folder
    auto again = load(3, crc);
    ASSERT_TRUE(done(again));
    EXPECT_EQ(again->error(), "");
    EXPECT_EQ(backend.count("/packs/a.hfpack"), 1u);

    const auto folder = eng().config().temporaryCachePath / "bundles";
    for (const auto& f : std::filesystem::directory_iterator(folder)) {
        std::ofstream out(f.path(), std::ios::binary | std::ios::trunc);
        // The replacement is a well-formed container with another path, so decoding would accept
        // it; only the CRC shows that it isn't the bundle asked for.
        out << "HFPACK 1\nsplash\tsomewhere/else\n";
    }
    makeEngine();
    auto fetched = load(3, crc);
    ASSERT_TRUE(done(fetched));
    EXPECT_EQ(fetched->error(), "");
    EXPECT_EQ(fetched->bundle()->assets.at("splash"), "DLC/splash");
    EXPECT_EQ(backend.count("/packs/a.hfpack"), 2u);
}

TEST_F(ContentBundlesHttpTest, PlainHttpToLoopbackWaitsForTheBackendSettingsAllowance) {
    ContentBundleCache::insecureLoopbackAllowed = [] { return false; };
    auto refused = load(3, crc);
    ASSERT_TRUE(done(refused));
    EXPECT_NE(refused->error().find("not allowed by the backend settings"), std::string::npos)
        << refused->error();
    EXPECT_EQ(refused->bundle(), nullptr);
    EXPECT_TRUE(backend.requests().empty());
}

// One check, whoever asks and whatever the address: served bundles meet it too.
TEST(ContentBundleRefusal, RefusesNoCrcAndEveryAddressButHttpsOrAllowedLoopback) {
    const auto saved = ContentBundleCache::insecureLoopbackAllowed;
    struct Case {
        const char* url;
        std::uint32_t crc;
        bool loopbackAllowed;
        const char* refusal;  // empty: accepted
    };
    const Case cases[] = {
        {"https://cdn.example.test/brand/a.hfpack", 7, false, ""},
        {"https://cdn.example.test/brand/a.hfpack", 0, true, "no CRC"},
        {"http://cdn.example.test/a.hfpack", 7, true, "https only"},
        {"http://127.0.0.1:8080/a.hfpack", 7, false, "not allowed by the backend settings"},
        {"http://127.0.0.1:8080/a.hfpack", 7, true, ""},
        {"http://localhost/a.hfpack", 7, true, ""},
        {"http://127.0.0.1.example.test/a.hfpack", 7, true, "https only"},
        {"http://user@127.0.0.1/a.hfpack", 7, true, "https only"},
        {"ftp://cdn.example.test/a.hfpack", 7, true, "not an https address"},
        {"8/weaponsA.hfpack", 7, true, "not an https address"},
        {"https://cdn.example.test/a b.hfpack", 7, true, "blanks"},
        {"https:///a.hfpack", 7, true, "no host"},
    };
    for (const Case& c : cases) {
        const bool allowed = c.loopbackAllowed;
        ContentBundleCache::insecureLoopbackAllowed = [allowed] { return allowed; };
        const std::string why = ContentBundleCache::Refusal(c.url, c.crc);
        // Searching for an empty string succeeds in any message, so accepted rows need their own
        // check that no refusal came back.
        if (std::string_view(c.refusal).empty())
            EXPECT_EQ(why, "") << c.url;
        else
            EXPECT_NE(why.find(c.refusal), std::string::npos) << c.url << ": " << why;
    }
    // The setting is static and this test has no fixture to restore it, so it is put back by hand.
    ContentBundleCache::insecureLoopbackAllowed = saved;
}

class ServedBundleTest : public EngineFixture {};

TEST_F(ServedBundleTest, AServedBundleIsCheckedAgainstTheCrcOfItsContainer) {
    auto& cache = ContentBundleCache::current();
    const ContentBundle b{{{"splash", "DLC/splash"}}, {{"BrandIntegrationConfig", "{}"}}};
    // The CRC is taken over the encoded container, not over the map entries, so it has to be made
    // with the same encoder the cache uses.
    const std::uint32_t good = ContentBundleCache::crc32(ContentBundleCache::encode(b));
    cache.serve("https://cdn.example.test/b.hfpack", b);
    cache.serve("mem://b.hfpack", b);
    // Three requests share address and version and differ only in CRC. They run together, so the
    // wrong one must not spoil the right one's answer.
    auto wrong = cache.loadFromCacheOrDownload("https://cdn.example.test/b.hfpack", 1, good ^ 1u);
    auto right = cache.loadFromCacheOrDownload("https://cdn.example.test/b.hfpack", 1, good);
    auto zero = cache.loadFromCacheOrDownload("https://cdn.example.test/b.hfpack", 1, 0);
    // Serving a bundle under an address doesn't lift the https rule: this one is held in memory
    // and still refused.
    auto notHttps = cache.loadFromCacheOrDownload("mem://b.hfpack", 1, good);
    ASSERT_TRUE(pumpUntil(
        eng(), [&] { return wrong->isDone() && right->isDone() && zero->isDone() && notHttps->isDone(); }));
    EXPECT_NE(wrong->error().find("CRC mismatch"), std::string::npos) << wrong->error();
    EXPECT_EQ(wrong->bundle(), nullptr);
    ASSERT_EQ(right->error(), "");
    ASSERT_NE(right->bundle()->bytes("BrandIntegrationConfig"), nullptr);
    EXPECT_NE(zero->error().find("no CRC"), std::string::npos);
    EXPECT_NE(notHttps->error().find("not an https address"), std::string::npos);
}

TEST(ContentBundleContainer, CarriedBytesRoundTripInEveryLengthAndBadDataIsRefused) {
    ContentBundle b;
    b.assets["splash"] = "DLC/splash";
    std::string binary;
    for (int i = 0; i < 256; ++i) binary += char(i);
    // Lengths that leave 0, 1 and 2 bytes over a whole group, and bytes no text holds.
    for (const std::string& bytes :
         {std::string(), std::string("a"), std::string("ab"), std::string("abc"), binary})
        b.data["asset" + std::to_string(bytes.size())] = bytes;
    const auto back = ContentBundleCache::decode(ContentBundleCache::encode(b));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->assets, b.assets);
    EXPECT_EQ(back->data, b.data);
    EXPECT_TRUE(back->contains("asset256"));
    // In turn: a group cut short at three characters, padding in the middle, a character outside
    // the alphabet, and more padding than a group can have.
    for (const char* bad : {"HFPACK 1\na\tdata:abc\n", "HFPACK 1\na\tdata:a=bc\n", "HFPACK 1\na\tdata:ab!c\n",
                            "HFPACK 1\na\tdata:a===\n"})
        EXPECT_FALSE(ContentBundleCache::decode(bad)) << bad;
}

TEST(ContentBundleContainer, RoundTripsAndRefusesOtherBytes) {
    // A name may hold a space, because a tab separates name from path.
    const ContentBundle b{{{"a", "x/y"}, {"b c", "z"}}};
    const auto back = ContentBundleCache::decode(ContentBundleCache::encode(b));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->assets, b.assets);
    // In turn: no header, another format number, a line without a tab, and an empty name.
    for (const char* bad : {"", "HFPACK 2\n", "HFPACK 1\nno-tab\n", "HFPACK 1\n\tpath\n"})
        EXPECT_FALSE(ContentBundleCache::decode(bad)) << bad;
    EXPECT_EQ(ContentBundleCache::crc32("123456789"), 0xCBF43926u);  // the CRC-32 check value
}

}  // namespace
}  // namespace hftest
