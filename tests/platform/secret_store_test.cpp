// The file secret store: values last across instances, the file is the owner's alone whatever
// mode it had, a link in its place is never followed, and a file that cannot be read or written
// keeps what it held.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/FaultyFileSystem.h"
#include "engine/FileSystem.h"
#include "platform/SecretStore.h"
#include "support/EngineFixture.h"

namespace {

using hf::platform::FileSecretStore;

// Gives the whole content, or an empty string when the file cannot be opened.
std::string readFile(const std::filesystem::path& p) {
    std::stringstream s;
    s << std::ifstream(p).rdbuf();
    return s.str();
}

// Uses lstat, so a link would report its own mode and not that of its target. A path that does not
// exist gives 0, which cannot pass for 0600.
unsigned modeOf(const std::filesystem::path& p) {
    struct stat st {};
    return ::lstat(p.c_str(), &st) == 0 ? unsigned(st.st_mode & 0777) : 0u;
}

class SecretStoreTest : public ::testing::Test {
  protected:
    std::string path() const { return (dir_.path() / "secrets.json").string(); }
    hftest::TempDir dir_;
};

TEST_F(SecretStoreTest, ValuesLastAcrossInstancesInAnOwnerOnlyFile) {
    {
        // This store is gone before the second one opens, so the value found later must have come
        // from the file.
        FileSecretStore store(path());
        EXPECT_FALSE(store.Get("TOKEN"));
        EXPECT_TRUE(store.Put("TOKEN", "fake-token-1"));
        EXPECT_TRUE(store.Put("OTHER", "fake-other"));
        EXPECT_TRUE(store.Remove("OTHER"));
        // Removing a key that was not there counts as success.
        EXPECT_TRUE(store.Remove("NEVER_THERE"));
    }
    EXPECT_EQ(modeOf(path()), 0600u);
    FileSecretStore again(path());
    EXPECT_EQ(again.Get("TOKEN").value_or(""), "fake-token-1");
    EXPECT_FALSE(again.Get("OTHER"));
}

TEST_F(SecretStoreTest, AFileOthersCouldReadIsRewrittenAsTheOwnersAlone) {
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the mode is changed and the store reads it.
    std::ofstream(path()) << R"({"TOKEN":"fake-token-1"})";
    std::filesystem::permissions(path(), std::filesystem::perms(0644));
    FileSecretStore store(path());
    EXPECT_EQ(store.Get("TOKEN").value_or(""), "fake-token-1");
    // Checked before the first Put: opening and reading are enough to tighten the mode from 0644.
    EXPECT_EQ(modeOf(path()), 0600u);
    EXPECT_TRUE(store.Put("TOKEN", "fake-token-2"));
    EXPECT_EQ(modeOf(path()), 0600u);
}

TEST_F(SecretStoreTest, ALinkInItsPlaceIsNeitherReadNorWrittenThrough) {
    const auto target = dir_.path() / "elsewhere.json";
    std::ofstream(target) << R"({"TOKEN":"fake-planted"})";
    for (bool dangling : {false, true}) {
        SCOPED_TRACE(dangling ? "a dangling link" : "a link to a file");
        // Removes the link of the pass before and leaves its target alone.
        std::filesystem::remove(path());
        std::filesystem::create_symlink(dangling ? dir_.path() / "missing.json" : target, path());
        FileSecretStore store(path());
        EXPECT_FALSE(store.Get("TOKEN"));
        EXPECT_FALSE(store.loadError().empty());
        EXPECT_FALSE(store.Put("TOKEN", "fake-token"));
        // The refused Put must not have replaced the link with a file of its own either.
        EXPECT_TRUE(std::filesystem::is_symlink(path()));
    }
    EXPECT_EQ(readFile(target), R"({"TOKEN":"fake-planted"})");
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "missing.json"));
}

TEST_F(SecretStoreTest, ADamagedFileIsKeptAndAFailedWriteKeepsTheOldValue) {
    std::ofstream(path()) << "not json";
    {
        FileSecretStore store(path());
        EXPECT_FALSE(store.Get("TOKEN"));
        // A store that could not parse its file refuses to write, since writing would replace
        // content that may still be recovered by hand.
        EXPECT_FALSE(store.Put("TOKEN", "fake-token"));
        EXPECT_EQ(readFile(path()), "not json");
    }
    std::filesystem::remove(path());
    {
        FileSecretStore store(path());
        ASSERT_TRUE(store.Put("TOKEN", "fake-token-1"));
    }
    std::string why;
    // Makes renames fail with EIO, the step that puts a newly written file in the place of the old
    // one.
    auto faults = engine::FaultyFileSystem::Parse("rename:*:EIO", why);
    ASSERT_TRUE(faults) << why;
    FileSecretStore store(path(),
                          std::make_shared<engine::FaultyFileSystem>(engine::RealFileSystem(), *faults));
    EXPECT_FALSE(store.Put("TOKEN", "fake-token-2"));
    // The failed value must not stay in memory: this store and a new one reading the file both
    // give the old token.
    EXPECT_EQ(store.Get("TOKEN").value_or(""), "fake-token-1");
    EXPECT_EQ(FileSecretStore(path()).Get("TOKEN").value_or(""), "fake-token-1");
    // No temporary is left beside it.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir_.path())) ++files;
    EXPECT_EQ(files, 1u);
}

}  // namespace
