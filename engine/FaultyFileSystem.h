#pragma once
// A file system over another that fails the operations it is told to, so the failure paths of
// the whole program can be tried from outside (hollowfield reads them from the environment
// variable HOLLOWFIELD_FILE_FAULTS).
//
// Faults are separated by ';', each "OP:NAME:ERROR[:FROM[:COUNT]]": the operation OP on a file
// whose name (without its folder) is NAME, or starts with NAME when that ends in '*' ("*" alone
// matches every file), fails with the errno name ERROR (EACCES, ENOSPC, EIO, EROFS, ...) from its
// FROM-th time (default 1) on, COUNT times (default: every time). OP is one of open-read, read,
// open-write, write, sync, rename, link, remove, sync-dir, mkdir, truncate; a failed write stores
// the first half of its bytes, as a full disk may. "space:NAME:BYTES" lets the matching files take
// BYTES in all, after which writes store what still fits and fail with ENOSPC.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/FileSystem.h"

namespace engine {

class FaultyFileSystem final : public IFileSystem {
  public:
    enum class Op {
        OpenRead,
        Read,
        OpenWrite,
        Write,
        Sync,
        Rename,
        Link,
        Remove,
        SyncDir,
        MakeDir,
        Truncate,
        Space
    };
    struct Fault {
        Op op = Op::OpenRead;
        std::string name;
        int error = 0;
        long from = 1;
        long count = 0;  // 0: every time
        long seen = 0;
        unsigned long long space = 0;  // Space: bytes the files may still take
    };

    FaultyFileSystem(std::shared_ptr<IFileSystem> inner, std::vector<Fault> faults);
    // The faults of a text in the form above; none, with the reason in `why`, for a text that
    // does not fit it.
    static std::optional<std::vector<Fault>> Parse(std::string_view text, std::string& why);

    bool Exists(const std::string& path) override { return m_inner->Exists(path); }
    std::unique_ptr<IReadFile> OpenRead(const std::string& path, IoResult& result) override;
    std::unique_ptr<IWriteFile> OpenWrite(const std::string& path, WriteMode mode, IoResult& result) override;
    IoResult Rename(const std::string& from, const std::string& to) override;
    IoResult Link(const std::string& from, const std::string& to) override;
    IoResult Remove(const std::string& path) override;
    IoResult CreateDirectories(const std::string& folder) override;
    IoResult SyncDirectory(const std::string& folder) override;
    IoResult Truncate(const std::string& path, uint64_t size) override;
    IoResult CopyPermissions(const std::string& from, const std::string& to) override {
        return m_inner->CopyPermissions(from, to);
    }
    std::vector<std::string> List(const std::string& folder, IoResult& result) override {
        return m_inner->List(folder, result);
    }

    // The injected failure for this operation on this path now, if any (counts the operation).
    std::optional<IoResult> Inject(Op op, const std::string& path);
    // Of `size` bytes about to be written to `path`, how many fit in its space (all without a
    // space fault); takes them.
    size_t TakeSpace(const std::string& path, size_t size);

  private:
    std::shared_ptr<IFileSystem> m_inner;
    std::vector<Fault> m_faults;
};

}  // namespace engine
