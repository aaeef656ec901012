/*
 * Stores secrets as key and value strings, either in a plain map or in a JSON file with a copy in
 * memory. The file store reads its file on the first Get, Put or Remove and remembers a failed
 * read, which then blocks changes. A change is made on a copy of the map, written out whole, and
 * taken into memory after the write succeeds. secretStore() hands out the one store the process
 * shares, which installSecretStore can replace.
 */
#include "platform/SecretStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/StaticRegistry.h"

namespace hf::platform {
namespace {

std::shared_ptr<SecretStore> s_store;

// After the reset the next secretStore() call builds a store from the data path of that moment.
HF_STATIC_RESET(secretStore) {
    s_store.reset();
}

}  // namespace

// ---- memory

std::optional<std::string> MemorySecretStore::Get(std::string_view key) {
    auto it = values.find(key);
    if (it == values.end()) return std::nullopt;
    return it->second;
}

bool MemorySecretStore::Put(std::string_view key, std::string_view value) {
    if (failPuts) return false;
    values[std::string(key)] = std::string(value);
    return true;
}

bool MemorySecretStore::Remove(std::string_view key) {
    // erase is given the iterator because the map's keys are strings and key is a view; find
    // accepts the view through std::less<>.
    if (auto it = values.find(key); it != values.end()) values.erase(it);
    return true;
}

// ---- file

FileSecretStore::FileSecretStore(std::string path, std::shared_ptr<engine::IFileSystem> files)
    : path_(std::move(path)), files_(std::move(files)) {}

void FileSecretStore::load() {
    if (loaded_) return;
    // Set first, so a failed read is not repeated; loadError_ keeps the reason for Put and Remove.
    loaded_ = true;
    if (!files_->Exists(path_)) {
        // A link left in its place is refused by the open below; a plain absence is an empty store.
        struct stat st {};
        // lstat looks at the link itself, so a dangling link, which Exists may report as absent,
        // still goes on to the open.
        if (::lstat(path_.c_str(), &st) != 0) return;
    }
    engine::IoResult r;
    std::unique_ptr<engine::IReadFile> file = files_->OpenRead(path_, r);
    if (!file) {
        loadError_ = r.message;
        engine::Log::warning("secret store: cannot read " + path_ + ": " + r.message);
        return;
    }
    // Checked before the buffer is allocated, so an oversized file costs no memory.
    if (file->Size() > kMaxFileBytes) {
        loadError_ = "the file is larger than " + std::to_string(kMaxFileBytes) + " bytes";
        engine::Log::warning("secret store: " + path_ + ": " + loadError_);
        return;
    }
    std::string text(std::size_t(file->Size()), '\0');
    std::size_t at = 0;
    // Read may deliver less than asked, so it is repeated until the buffer is full; an error or
    // zero bytes ends the loop.
    while (at < text.size()) {
        std::size_t got = 0;
        if (r = file->Read(reinterpret_cast<std::uint8_t*>(text.data()) + at, text.size() - at, got);
            !r || got == 0)
            break;
        at += got;
    }
    text.resize(at);
    const nlohmann::json doc = nlohmann::json::parse(text, nullptr, false);
    // A syntax error gives a discarded value, which is not an object either, so one test covers
    // both.
    if (!doc.is_object()) {
        loadError_ = "the file is not a JSON object";
        engine::Log::warning("secret store: " + path_ + ": " + loadError_);
        return;
    }
    for (const auto& [key, value] : doc.items())
        if (value.is_string()) values_[key] = value.get<std::string>();
    // A file others may read is rewritten as the owner's alone.
    struct stat st {};
    // 077 masks the group and other permissions: mode 0644 leaves 044 and triggers the rewrite,
    // 0600 leaves 0.
    if (::lstat(path_.c_str(), &st) == 0 && (st.st_mode & 077) != 0) {
        engine::Log::warning("secret store: " + path_ + " could be read by others; rewritten as the owner's");
        write(values_);
    }
}

bool FileSecretStore::write(const std::map<std::string, std::string, std::less<>>& values) {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values) doc[key] = value;
    const std::string text = doc.dump();
    // A new temporary (made 0600 by the file system) renamed over the file: the old mode is never kept.
    const std::string tmp = engine::TemporaryPathFor(path_);
    engine::IoResult r;
    std::unique_ptr<engine::IWriteFile> out = files_->OpenWrite(tmp, engine::WriteMode::Truncate, r);
    if (out) r = out->Write(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    // Synced before the rename, so the final name never points at data still on its way to disk.
    if (out && r) r = out->Sync();
    if (out) {
        // Close runs even after a failure, but its result counts only if nothing failed earlier,
        // so the first error is the one logged.
        const engine::IoResult closed = out->Close();
        if (r) r = closed;
    }
    if (r) r = files_->Rename(tmp, path_);
    // The rename is an entry in the folder, which needs its own sync to survive a crash.
    if (r) r = files_->SyncDirectory(engine::ParentFolder(path_));
    if (!r) {
        files_->Remove(tmp);
        engine::Log::warning("secret store: cannot write " + path_ + ": " + r.message);
        return false;
    }
    return true;
}

std::optional<std::string> FileSecretStore::Get(std::string_view key) {
    load();
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool FileSecretStore::Put(std::string_view key, std::string_view value) {
    load();
    // A file that could not be read is never overwritten: it may hold what we could not read.
    if (!loadError_.empty()) return false;
    // If the write fails, values_ still holds the old values.
    auto next = values_;
    next[std::string(key)] = std::string(value);
    if (!write(next)) return false;
    values_ = std::move(next);
    return true;
}

bool FileSecretStore::Remove(std::string_view key) {
    load();
    // After a failed read nothing is known about the key, so its absence from values_ is not
    // reported as removed.
    if (values_.find(key) == values_.end()) return loadError_.empty();
    if (!loadError_.empty()) return false;
    auto next = values_;
    next.erase(next.find(key));
    if (!write(next)) return false;
    values_ = std::move(next);
    return true;
}

// ---- the process's store

SecretStore& secretStore() {
    if (!s_store)
        s_store = std::make_shared<FileSecretStore>(
            (engine::Paths::persistentDataPath() / std::string(FileSecretStore::kFileName)).string());
    // The reference lasts until the store is replaced or reset, so callers should not keep it.
    return *s_store;
}

// Installing null makes the next secretStore() call create the default file store.
void installSecretStore(std::shared_ptr<SecretStore> store) {
    s_store = std::move(store);
}

}  // namespace hf::platform
