/*
 * Simulates a file system with a map from path to a shared node that holds two byte vectors: data,
 * which readers see, and synced, which Restart puts back. Writers append to data, and Sync copies
 * it to synced. Armed faults are tested before an operation changes anything, and successful
 * operations that are recorded add a line to m_events, so the order of steps can be checked. Once
 * a rename has triggered the crash, the operations that return a result fail through Gone() until
 * Restart.
 */
#include "engine/MemoryFileSystem.h"

#include <algorithm>
#include <cstring>

namespace engine {

namespace {

// Holds the node and not the path, so an open reader goes on working after a rename or removal and
// sees bytes appended later.
class MemoryReadFile final : public IReadFile {
  public:
    explicit MemoryReadFile(std::shared_ptr<MemoryFileSystem::Node> node) : m_node(std::move(node)) {}
    IoResult Read(uint8_t* out, size_t max, size_t& got) override {
        // The file may have been cut below the read position in the meantime. With m_pos 8 and 4
        // bytes left in the file this is 4 - 4 = 0, where a plain unsigned 4 - 8 would wrap to a
        // huge count.
        size_t left = m_node->data.size() - std::min(m_pos, m_node->data.size());
        got = std::min(max, left);
        // The end of the file is Ok with got = 0. The copy is skipped then, because an empty
        // vector may have a null data pointer.
        if (got) std::memcpy(out, m_node->data.data() + m_pos, got);
        m_pos += got;
        return IoResult::Ok();
    }
    uint64_t Size() const override { return m_node->data.size(); }

  private:
    std::shared_ptr<MemoryFileSystem::Node> m_node;
    size_t m_pos = 0;
};

}  // namespace

// Stands outside the unnamed namespace because MemoryFileSystem names engine::MemoryWriteFile as
// its friend. It keeps a reference to the file system, which must outlive it.
class MemoryWriteFile final : public IWriteFile {
  public:
    MemoryWriteFile(MemoryFileSystem& fs, std::shared_ptr<MemoryFileSystem::Node> node, std::string path)
        : m_fs(fs), m_node(std::move(node)), m_path(std::move(path)) {}
    IoResult Write(const uint8_t* bytes, size_t size) override {
        if (m_closed) return IoResult::Failure("write after close: " + m_path);
        return m_fs.WriteTo(*m_node, m_path, bytes, size);
    }
    IoResult Sync() override {
        if (m_fs.m_crashed) return m_fs.Gone();
        // Copies the whole node, so bytes written through another handle or another linked name
        // become durable as well.
        m_node->synced = m_node->data;
        m_fs.m_events.push_back("sync " + m_path);
        return IoResult::Ok();
    }
    IoResult Close() override {
        if (m_closed) return IoResult::Ok();
        // Set before the crash test, so a second Close returns Ok even if the first one reported
        // the crash. Closing does not sync: unsynced bytes are still lost on Restart.
        m_closed = true;
        if (m_fs.m_crashed) return m_fs.Gone();
        m_fs.m_events.push_back("close " + m_path);
        return IoResult::Ok();
    }

  private:
    MemoryFileSystem& m_fs;
    std::shared_ptr<MemoryFileSystem::Node> m_node;
    std::string m_path;
    bool m_closed = false;
};

IoResult MemoryFileSystem::WriteTo(Node& node, const std::string& path, const uint8_t* bytes, size_t size) {
    if (m_crashed) return Gone();
    if (m_shortWrite && path.starts_with(m_shortWritePrefix)) {
        size_t accepted = std::min(*m_shortWrite, size);
        // Disarmed by the first matching write, so a retry goes through. A write to another path
        // leaves it armed. With 3 accepted, a write of 10 bytes stores 3 and fails; with 20
        // accepted it stores all 10 and still fails.
        m_shortWrite.reset();
        node.data.insert(node.data.end(), bytes, bytes + accepted);
        return IoResult::Failure("injected short write to " + path);
    }
    node.data.insert(node.data.end(), bytes, bytes + size);
    return IoResult::Ok();
}

bool MemoryFileSystem::Exists(const std::string& path) {
    return !m_crashed && HasFile(path);
}

std::unique_ptr<IReadFile> MemoryFileSystem::OpenRead(const std::string& path, IoResult& result) {
    if (m_crashed) {
        result = Gone();
        return nullptr;
    }
    auto it = m_files.find(path);
    if (it == m_files.end()) {
        result = IoResult::Failure("cannot open " + path + ": no such file");
        return nullptr;
    }
    result = IoResult::Ok();
    return std::make_unique<MemoryReadFile>(it->second);
}

std::unique_ptr<IWriteFile> MemoryFileSystem::OpenWrite(const std::string& path, WriteMode mode,
                                                        IoResult& result) {
    if (m_crashed) {
        result = Gone();
        return nullptr;
    }
    // Tested before the map is touched, so a refused open neither creates nor empties the file.
    if (m_refusedWrites.count(path)) {
        result = IoResult::Failure("injected failure: cannot open " + path);
        return nullptr;
    }
    auto& node = m_files[path];
    if (!node) node = std::make_shared<Node>();
    // Empties only data. The synced bytes stay, so a crash before the next Sync brings the old
    // contents back.
    if (mode == WriteMode::Truncate) node->data.clear();
    m_events.push_back("open-write " + path);
    result = IoResult::Ok();
    // The writer shares the node, so it still writes to the same bytes if the path is renamed or
    // removed while it is open.
    return std::make_unique<MemoryWriteFile>(*this, node, path);
}

IoResult MemoryFileSystem::Rename(const std::string& from, const std::string& to) {
    if (m_crashed) return Gone();
    // Comes before any change, so both names are left as they were. A rename onto a different
    // target than the chosen one proceeds normally and leaves the crash armed.
    if (m_crashBeforeRename && (m_crashRenameTarget.empty() || m_crashRenameTarget == to)) {
        m_crashBeforeRename = false;
        m_crashed = true;
        return Gone();
    }
    auto it = m_files.find(from);
    if (it == m_files.end()) return IoResult::Failure("cannot rename " + from + ": no such file");
    // Copied before the erase, which would otherwise drop the map's pointer to the node. Erasing
    // first also lets a rename onto the same name keep the file.
    auto node = it->second;
    m_files.erase(it);
    // Replaces an existing target. Handles opened on the old target keep its node. The new name
    // survives Restart without SyncDirectory, since only contents are rolled back.
    m_files[to] = node;
    m_events.push_back("rename " + from + " " + to);
    return IoResult::Ok();
}

IoResult MemoryFileSystem::Link(const std::string& from, const std::string& to) {
    if (m_crashed) return Gone();
    if (m_failLinks) return IoResult::Failure("injected failure: cannot link " + from + " to " + to);
    auto it = m_files.find(from);
    if (it == m_files.end()) return IoResult::Failure("cannot link " + from + ": no such file");
    // Unlike Rename, a link does not replace an existing file.
    if (m_files.count(to)) return IoResult::Failure("cannot link " + from + " to " + to + ": file exists");
    m_files[to] = it->second;
    m_events.push_back("link " + from + " " + to);
    return IoResult::Ok();
}

IoResult MemoryFileSystem::Remove(const std::string& path) {
    if (m_crashed) return Gone();
    // A missing file is not an error, but only a real removal is recorded. Other names linked to
    // the node keep its contents.
    if (m_files.erase(path)) m_events.push_back("remove " + path);
    return IoResult::Ok();
}

// Folders are not stored. They exist only as prefixes of file paths, so there is nothing to create
// or record.
IoResult MemoryFileSystem::CreateDirectories(const std::string&) {
    if (m_crashed) return Gone();
    return IoResult::Ok();
}

IoResult MemoryFileSystem::SyncDirectory(const std::string& folder) {
    if (m_crashed) return Gone();
    m_events.push_back("sync-dir " + folder);
    return IoResult::Ok();
}

IoResult MemoryFileSystem::Truncate(const std::string& path, uint64_t size) {
    if (m_crashed) return Gone();
    auto it = m_files.find(path);
    if (it == m_files.end()) return IoResult::Failure("cannot truncate " + path + ": no such file");
    // Only shrinks: 10 bytes cut to 4 become 4, while 4 bytes "cut" to 10 stay 4. The synced copy
    // is untouched.
    if (it->second->data.size() > size) it->second->data.resize(size_t(size));
    m_events.push_back("truncate " + path);
    return IoResult::Ok();
}

std::vector<std::string> MemoryFileSystem::List(const std::string& folder, IoResult& result) {
    // After a crash the result is a failure but the names are still filled in, so callers must
    // look at result first.
    result = m_crashed ? Gone() : IoResult::Ok();
    std::vector<std::string> names;
    for (const auto& [path, node] : m_files)
        if (ParentFolder(path) == folder) names.push_back(path.substr(path.rfind('/') + 1));
    return names;
}

// Works after a crash too. A missing file and an empty one both give an empty vector; HasFile
// tells them apart.
std::vector<uint8_t> MemoryFileSystem::Contents(const std::string& path) const {
    auto it = m_files.find(path);
    return it == m_files.end() ? std::vector<uint8_t>() : it->second->data;
}

std::vector<uint8_t> MemoryFileSystem::SyncedContents(const std::string& path) const {
    auto it = m_files.find(path);
    return it == m_files.end() ? std::vector<uint8_t>() : it->second->synced;
}

void MemoryFileSystem::SetContents(const std::string& path, std::vector<uint8_t> bytes) {
    // Reuses an existing node, so open handles and linked names see the new bytes. No event is
    // recorded.
    auto& node = m_files[path];
    if (!node) node = std::make_shared<Node>();
    node->data = std::move(bytes);
    node->synced = node->data;
}

std::vector<std::string> MemoryFileSystem::Files() const {
    std::vector<std::string> out;
    for (const auto& [path, node] : m_files) out.push_back(path);
    return out;
}

// Clears the crash, the pending rename crash and the short write. Refused opens, failing links and
// recorded events stay until cleared. A file that was never synced remains, but empty.
void MemoryFileSystem::Restart() {
    m_crashed = false;
    m_crashBeforeRename = false;
    m_shortWrite.reset();
    for (auto& [path, node] : m_files) node->data = node->synced;
}

}  // namespace engine
