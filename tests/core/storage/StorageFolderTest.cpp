// Without a configured folder the storage keeps its keys in memory and never falls back to the
// working directory.
#include <gtest/gtest.h>

#include "core/storage/KeyValueStorage.h"
#include "engine/MemoryFileSystem.h"
#include "tests/core/storage/StorageTestSupport.h"

namespace Tavlin::Core::Storage {
namespace {

TEST(StorageFolderTest, NoFolderMeansNothingIsReadOrWrittenAndAnErrorIsLogged) {
    // Capturing starts before Configure, so the error is seen whichever later call logs it.
    LogCapture log;
    auto fs = std::make_shared<engine::MemoryFileSystem>();
    KeyValueStorageConfig config;
    config.signingKey = Testing::TestKey();
    config.fileSystem = fs;
    config.random = std::make_shared<Testing::FixedRandom>();
    KeyValueStorage::Configure(config);

    KeyValueStorage::SetValue("param:sc", Value(int32_t(3)));
    EXPECT_TRUE(KeyValueStorage::GetValue("param:sc", 0).Equals(3)) << "kept in memory";
    EXPECT_FALSE(KeyValueStorage::Flush());
    EXPECT_FALSE(KeyValueStorage::Instance().OnApplicationPaused(true));
    KeyValueStorage::Instance().Dispose();
    // The storage is reached through static calls, so the default configuration is put back for
    // later tests. The checks below come after Dispose and so also cover writes made while
    // closing.
    KeyValueStorage::Configure({});

    EXPECT_TRUE(fs->Files().empty());
    // The message is evaluated just when the check fails, so front() has an element.
    EXPECT_TRUE(fs->Events().empty()) << fs->Events().front();
    EXPECT_TRUE(log.contains("no folder is configured"));
}

}  // namespace
}  // namespace Tavlin::Core::Storage
