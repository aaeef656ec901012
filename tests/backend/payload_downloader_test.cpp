// The payload downloader: one named asset of a checked bundle to a callback, from the cache the
// second time; failures deliver nothing.
#include <gtest/gtest.h>

#include <optional>

#include "backend/PayloadDownloader.h"
#include "backend/ZentroFixture.h"
#include "engine/ContentBundles.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace hftest {
namespace {

// Both assets sit in one bundle: "banner" leads to a declared texture, "scene" to a path for which
// none is declared, so a request can fail on the kind of asset alone.
class PayloadDownloaderTest : public ZentroFixture {
  protected:
    // The base set-up comes first and boot() before Instance(), since the downloader under test is
    // the one the booted app provides.
    void SetUp() override {
        ZentroFixture::SetUp();
        engine::Resources::store().declareTexture("Textures/banner", 4, 4);
        // The key is the name a caller asks for, the value the resource path. The delivered
        // texture carries the path as its name, which the first test checks.
        bundle.assets["banner"] = "Textures/banner";
        bundle.assets["scene"] = "Scenes/not_a_texture";
        boot();
        downloader = PayloadDownloader::Instance();
        ASSERT_NE(downloader, nullptr);
    }
    // Asks for the asset and steps until the routines are done.
    // Without a CRC given, the served bundle's own: the cache checks served bundles too.
    std::vector<engine::TextureRef> fetch(const std::string& url, AssetInfo info,
                                          std::optional<std::uint32_t> crc = std::nullopt) {
        // Deliveries are collected in a list, so none, one and a repeated one can be told apart.
        std::vector<engine::TextureRef> got;
        // A CRC of 0 counts as given and is passed on unchanged, which the row for a payload
        // without a CRC relies on.
        const std::uint32_t check =
            crc.value_or(engine::ContentBundleCache::crc32(engine::ContentBundleCache::encode(bundle)));
        // The version is fixed at 1, so a test that asks the cache about a fetched bundle has to
        // ask for version 1.
        downloader->DownloadPayload<engine::Texture>(url, 1, check, std::move(info),
                                                     [&](engine::TextureRef t) { got.push_back(t); });
        // Nothing here waits on a condition: a delivery has to come within these ten frames, or
        // the result is empty.
        runFrames(10);
        return got;
    }
    // The default CRC is computed from this member at the time of the fetch, so a test that
    // changes it after serving would ask with a CRC that no longer fits.
    engine::ContentBundle bundle;
    PayloadDownloader* downloader = nullptr;
};

TEST_F(PayloadDownloaderTest, TheAppRootsDownloaderDeliversTheAssetAndTheCacheServesItAgain) {
    EXPECT_EQ(downloader->gameObject().name(), root->gameObject().name());
    auto& cache = engine::ContentBundleCache::current();
    const std::string url = "https://cdn.example.test/sale.hfpack";
    cache.serve(url, bundle, 3);
    const auto first = fetch(url, {"banner", PayloadAssetType::Texture});
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0]->name(), "Textures/banner");
    const auto second = fetch(url, {"banner", PayloadAssetType::Texture});
    ASSERT_EQ(second.size(), 1u);
    // The second fetch must return the same texture reference, not merely one of the same name.
    EXPECT_EQ(second[0], first[0]);
    EXPECT_TRUE(cache.isVersionCached(url, 1));

    // A later downloader leaves the first in place.
    engine::GameObject::create("other").addComponent<PayloadDownloader>();
    EXPECT_EQ(PayloadDownloader::Instance(), downloader);
}

// Two kinds of failure are kept apart: a download that fails or is refused logs an error line,
// while a bundle that loads but cannot supply the asked asset stays silent.
TEST_F(PayloadDownloaderTest, FailedDownloadsMissingAssetsAndRefusedAddressesDeliverNothing) {
    auto& cache = engine::ContentBundleCache::current();
    cache.serveError("https://cdn.example.test/broken.hfpack", "404 Not Found");
    cache.serve("https://cdn.example.test/ok.hfpack", bundle);
    // The rows that must get past the CRC check use this value, so that what fails is the asset
    // and not the bundle.
    const std::uint32_t good = engine::ContentBundleCache::crc32(engine::ContentBundleCache::encode(bundle));
    struct Case {
        std::string url;
        AssetInfo info;
        std::uint32_t crc;
        const char* log;  // the error line, if any
    };
    // The three rows without a log line ask for a name the bundle lacks, for the wrong asset type,
    // and for a path that is no texture. The plain http address is refused although the same
    // bundle is served under https.
    const Case cases[] = {
        {"https://cdn.example.test/broken.hfpack",
         {"banner", PayloadAssetType::Texture},
         77,
         "Error downloading payload: 404 Not Found"},
        {"https://cdn.example.test/ok.hfpack", {"missing", PayloadAssetType::Texture}, good, nullptr},
        {"https://cdn.example.test/ok.hfpack", {"banner", PayloadAssetType::Template}, good, nullptr},
        {"https://cdn.example.test/ok.hfpack", {"scene", PayloadAssetType::Texture}, good, nullptr},
        {"http://cdn.example.test/ok.hfpack",
         {"banner", PayloadAssetType::Texture},
         77,
         "Error downloading payload: refused http://cdn.example.test/ok.hfpack"},
        {"https://cdn.example.test/ok.hfpack",
         {"banner", PayloadAssetType::Texture},
         0,
         "Error downloading payload: refused https://cdn.example.test/ok.hfpack: the payload has no CRC"},
    };
    for (const Case& c : cases) {
        // Without this, a line logged by one row would still be found in the next and spoil the
        // checks that expect none.
        engine::Log::clear();
        EXPECT_TRUE(fetch(c.url, c.info, c.crc).empty()) << c.url << " " << c.info.name;
        if (c.log)
            EXPECT_TRUE(engine::Log::contains(c.log)) << c.log;
        else
            EXPECT_FALSE(engine::Log::contains("Error downloading payload")) << c.info.name;
    }
}

}  // namespace
}  // namespace hftest
