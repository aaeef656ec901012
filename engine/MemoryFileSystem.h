#pragma once
// Files in memory, for tests: remembers what was synced, records every operation and injects
// faults (short writes, refused opens, a crash before a rename).
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/FileSystem.h"

namespace engine {

class MemoryFileSystem final : public IFileSystem {
  public:
    struct Node {
        std::vector<uint8_t> data;
        std::vector<uint8_t> synced;  // what survives a crash
    };

    bool Exists(const std::string& path) override;
    std::unique_ptr<IReadFile> OpenRead(const std::string& path, IoResult& result) override;
    std::unique_ptr<IWriteFile> OpenWrite(const std::string& path, WriteMode mode, IoResult& result) override;
    IoResult Rename(const std::string& from, const std::string& to) override;
    // Both names share one node, as a hard link shares the file.
    IoResult Link(const std::string& from, const std::string& to) override;
    IoResult Remove(const std::string& path) override;
    IoResult CreateDirectories(const std::string& folder) override;
    IoResult SyncDirectory(const std::string& folder) override;
    IoResult Truncate(const std::string& path, uint64_t size) override;
    std::vector<std::string> List(const std::string& folder, IoResult& result) override;

    // Inspection and set-up.
    bool HasFile(const std::string& path) const { return m_files.count(path) != 0; }
    std::vector<uint8_t> Contents(const std::string& path) const;
    // What would survive a crash now.
    std::vector<uint8_t> SyncedContents(const std::string& path) const;
    // Replaces a file's contents, as if written and synced.
    void SetContents(const std::string& path, std::vector<uint8_t> bytes);
    std::vector<std::string> Files() const;
    // "open-write PATH", "sync PATH", "close PATH", "rename FROM TO", "link FROM TO", "remove PATH",
    // "sync-dir FOLDER" (writes are not recorded).
    const std::vector<std::string>& Events() const { return m_events; }
    void ClearEvents() { m_events.clear(); }

    // Faults.
    // The next write (to a path starting with `pathPrefix`, when given) stores only its first
    // `accepted` bytes and fails.
    void FailNextWrite(size_t accepted, std::string pathPrefix = {}) {
        m_shortWrite = accepted;
        m_shortWritePrefix = std::move(pathPrefix);
    }
    // Links fail until cleared (a file system without hard links).
    void FailLinks(bool on = true) { m_failLinks = on; }
    // Opening this path for writing fails until cleared.
    void FailOpenWrite(const std::string& path) { m_refusedWrites.insert(path); }
    void ClearFailOpenWrite() { m_refusedWrites.clear(); }
    // The next rename (onto `to`, when given) is not done and the process dies: every later
    // operation fails.
    void CrashBeforeRename(std::string to = {}) {
        m_crashBeforeRename = true;
        m_crashRenameTarget = std::move(to);
    }
    bool Crashed() const { return m_crashed; }
    // The machine comes back: every file keeps only what was synced.
    void Restart();

  private:
    friend class MemoryWriteFile;
    IoResult Gone() const { return IoResult::Failure("injected crash: the process is gone"); }
    IoResult WriteTo(Node& node, const std::string& path, const uint8_t* bytes, size_t size);

    std::map<std::string, std::shared_ptr<Node>> m_files;
    std::vector<std::string> m_events;
    std::optional<size_t> m_shortWrite;
    std::string m_shortWritePrefix;
    std::string m_crashRenameTarget;
    std::set<std::string> m_refusedWrites;
    bool m_crashBeforeRename = false;
    bool m_crashed = false;
    bool m_failLinks = false;
};

}  // namespace engine
