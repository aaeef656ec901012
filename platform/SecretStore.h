#pragma once
// Protected storage for credentials (access tokens): a narrow interface, an in-memory form for
// tests and a file form kept in the data dir. The file is the owner's alone (0600, rewritten so
// whatever its earlier mode), is never reached through a symbolic link, and is replaced whole
// through a synced temporary, so a crash leaves the old or the new values. Values never reach a
// log line.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/FileSystem.h"

namespace hf::platform {

class SecretStore {
  public:
    virtual ~SecretStore() = default;
    virtual std::optional<std::string> Get(std::string_view key) = 0;
    // False when the value could not be kept (the reason is logged, never the value).
    virtual bool Put(std::string_view key, std::string_view value) = 0;
    // True when the key is gone afterwards (also when it was never there).
    virtual bool Remove(std::string_view key) = 0;
};

class MemorySecretStore : public SecretStore {
  public:
    std::optional<std::string> Get(std::string_view key) override;
    bool Put(std::string_view key, std::string_view value) override;
    bool Remove(std::string_view key) override;

    // Puts fail from now on (a store that cannot be written).
    bool failPuts = false;
    std::map<std::string, std::string, std::less<>> values;
};

class FileSecretStore : public SecretStore {
  public:
    static constexpr std::string_view kFileName = "secrets.json";
    static constexpr std::uint64_t kMaxFileBytes = 64 * 1024;

    explicit FileSecretStore(std::string path,
                             std::shared_ptr<engine::IFileSystem> files = engine::DefaultFileSystem());

    std::optional<std::string> Get(std::string_view key) override;
    bool Put(std::string_view key, std::string_view value) override;
    bool Remove(std::string_view key) override;

    const std::string& path() const { return path_; }
    // Why the file could not be used when it was read; empty when it was read or absent.
    const std::string& loadError() const { return loadError_; }

  private:
    void load();
    bool write(const std::map<std::string, std::string, std::less<>>& values);

    std::string path_;
    std::shared_ptr<engine::IFileSystem> files_;
    bool loaded_ = false;
    std::string loadError_;
    std::map<std::string, std::string, std::less<>> values_;
};

// The process's store: the one installed, else a file store at DATA_DIR/secrets.json of the
// current engine's data dir, made on first use.
SecretStore& secretStore();
void installSecretStore(std::shared_ptr<SecretStore> store);

}  // namespace hf::platform
