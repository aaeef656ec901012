/*
 * Implements the file interfaces on POSIX calls and builds crash-resistant file replacement on top
 * of them. System call failures become an IoResult whose text carries the operation, the path and
 * the reason. The helpers at the end work through whatever IFileSystem they are given, so injected
 * faults reach them too. ReplaceFile relies on a fixed order: write a temporary file, sync it,
 * close it, rename it over the target, then sync the folder. DefaultFileSystem picks the installed
 * file system or, failing that, the shared POSIX one.
 */
#include "engine/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace engine {
namespace {

// The error comes in as a value, so callers that must close a descriptor first can save errno
// before the close overwrites it.
IoResult Errno(const char* what, const std::string& path, int error) {
    // O_NOFOLLOW answers ELOOP for a link in the last place.
    if (error == ELOOP) return IoResult::Failure(std::string(what) + " " + path + ": it is a symbolic link");
    return IoResult::Failure(std::string(what) + " " + path + ": " + std::strerror(error));
}

// Owns the descriptor and closes it when destroyed. The size is the one found at opening and does
// not follow later changes.
class PosixReadFile final : public IReadFile {
  public:
    PosixReadFile(int fd, std::string path, uint64_t size)
        : m_fd(fd), m_path(std::move(path)), m_size(size) {}
    ~PosixReadFile() override { ::close(m_fd); }

    IoResult Read(uint8_t* out, size_t max, size_t& got) override {
        // A signal can interrupt the call before any byte is read, which is no failure, so it is
        // tried again. A short read is passed on as it is; only a count of 0 means the end.
        for (;;) {
            ssize_t n = ::read(m_fd, out, max);
            if (n >= 0) {
                got = static_cast<size_t>(n);
                return IoResult::Ok();
            }
            if (errno != EINTR) {
                got = 0;
                return Errno("cannot read", m_path, errno);
            }
        }
    }
    uint64_t Size() const override { return m_size; }

  private:
    int m_fd;
    std::string m_path;
    uint64_t m_size;
};

class PosixWriteFile final : public IWriteFile {
  public:
    PosixWriteFile(int fd, std::string path) : m_fd(fd), m_path(std::move(path)) {}
    ~PosixWriteFile() override {
        if (m_fd >= 0) ::close(m_fd);
    }

    // write may take only part of the bytes: if it takes 60 of 100, the loop goes on with the
    // remaining 40. A size of 0 succeeds without a system call.
    IoResult Write(const uint8_t* bytes, size_t size) override {
        while (size > 0) {
            ssize_t n = ::write(m_fd, bytes, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                return Errno("cannot write", m_path, errno);
            }
            bytes += n;
            size -= static_cast<size_t>(n);
        }
        return IoResult::Ok();
    }
    IoResult Sync() override {
        while (::fsync(m_fd) != 0) {
            if (errno != EINTR) return Errno("cannot sync", m_path, errno);
        }
        return IoResult::Ok();
    }
    // The descriptor is given up before the close, so neither a second Close nor the destructor
    // can close a number that has since been reused. For the same reason an interrupted close is
    // not repeated: Linux has already released the descriptor by then. The destructor drops close
    // errors, so a caller that cares about them must call Close.
    IoResult Close() override {
        if (m_fd < 0) return IoResult::Ok();
        int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0 && errno != EINTR) return Errno("cannot close", m_path, errno);
        return IoResult::Ok();
    }

  private:
    int m_fd;
    std::string m_path;
};

class PosixFileSystem final : public IFileSystem {
  public:
    bool Exists(const std::string& path) override {
        // A symbolic link counts as there, so that opening it is refused rather than overlooked.
        struct stat st {};
        return ::lstat(path.c_str(), &st) == 0 && (S_ISREG(st.st_mode) || S_ISLNK(st.st_mode));
    }

    std::unique_ptr<IReadFile> OpenRead(const std::string& path, IoResult& result) override {
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) {
            result = Errno("cannot open", path, errno);
            return nullptr;
        }
        struct stat st {};
        // Checks the opened descriptor and not the path, so the answer concerns the very file that
        // will be read. A folder can be opened read-only and is turned away here.
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            result = IoResult::Failure("cannot open " + path + ": not a regular file");
            ::close(fd);
            return nullptr;
        }
        result = IoResult::Ok();
        return std::make_unique<PosixReadFile>(fd, path, static_cast<uint64_t>(st.st_size));
    }

    std::unique_ptr<IWriteFile> OpenWrite(const std::string& path, WriteMode mode,
                                          IoResult& result) override {
        int flags =
            O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | (mode == WriteMode::Truncate ? O_TRUNC : O_APPEND);
        // The mode applies only when this call creates the file; an existing one keeps its own.
        int fd = ::open(path.c_str(), flags, 0600);
        if (fd < 0) {
            result = Errno("cannot open", path, errno);
            return nullptr;
        }
        result = IoResult::Ok();
        return std::make_unique<PosixWriteFile>(fd, path);
    }

    IoResult Rename(const std::string& from, const std::string& to) override {
        if (std::rename(from.c_str(), to.c_str()) != 0)
            return Errno("cannot rename", from + " to " + to, errno);
        return IoResult::Ok();
    }

    IoResult Link(const std::string& from, const std::string& to) override {
        if (::link(from.c_str(), to.c_str()) != 0) return Errno("cannot link", from + " to " + to, errno);
        return IoResult::Ok();
    }

    IoResult Remove(const std::string& path) override {
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Errno("cannot remove", path, errno);
        return IoResult::Ok();
    }

    IoResult CreateDirectories(const std::string& folder) override { return MakeOwnerOnlyFolders(folder); }

    IoResult Truncate(const std::string& path, uint64_t size) override {
        // Without O_CREAT an absent file is an error. A size beyond the current end makes
        // ftruncate lengthen the file with zeros.
        int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) return Errno("cannot truncate", path, errno);
        int rc = ::ftruncate(fd, static_cast<off_t>(size));
        int error = errno;
        ::close(fd);
        if (rc != 0) return Errno("cannot truncate", path, error);
        return IoResult::Ok();
    }

    IoResult CopyPermissions(const std::string& from, const std::string& to) override {
        struct stat st {};
        // When `from` cannot be examined or is not a regular file, `to` keeps the mode it has, and
        // that counts as success.
        if (::lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return IoResult::Ok();
        // The mask drops the file type and keeps the mode bits: 0100644 becomes 0644.
        if (::chmod(to.c_str(), st.st_mode & 07777) != 0) return Errno("cannot set the mode of", to, errno);
        return IoResult::Ok();
    }

    // Entries of every kind are listed, subfolders included. If the listing breaks off, the names
    // gathered so far are returned along with the failure.
    std::vector<std::string> List(const std::string& folder, IoResult& result) override {
        std::vector<std::string> names;
        std::error_code ec;
        for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
            names.push_back(it->path().filename().string());
        result = ec ? IoResult::Failure("cannot list " + folder + ": " + ec.message()) : IoResult::Ok();
        return names;
    }

    IoResult SyncDirectory(const std::string& folder) override {
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return Errno("cannot open", folder, errno);
        int rc = ::fsync(fd);
        int error = errno;
        ::close(fd);
        if (rc != 0) return Errno("cannot sync", folder, error);
        return IoResult::Ok();
    }
};

}  // namespace

// Works up to the nearest existing folder, then creates downwards: for "a/b/c" with only "a"
// present it makes "a/b" and then "a/b/c".
IoResult MakeOwnerOnlyFolders(const std::string& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return IoResult::Ok();
    const std::string parent = std::filesystem::path(folder).parent_path().string();
    // The parent of "/" is "/" itself, so the comparison ends the recursion at the root.
    if (!parent.empty() && parent != folder)
        if (IoResult r = MakeOwnerOnlyFolders(parent); !r) return r;
    // EEXIST is accepted because another process may create the folder after the check above. It
    // also covers "a/b/", whose parent "a/b" has just been created by the recursive call.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return Errno("cannot create", folder, errno);
    return IoResult::Ok();
}

std::shared_ptr<IFileSystem> RealFileSystem() {
    static const std::shared_ptr<IFileSystem> fs = std::make_shared<PosixFileSystem>();
    return fs;
}

namespace {
// A static inside a function is built on first use, so the slot is ready even for code that runs
// during static initialisation. An empty pointer means nothing is installed.
std::shared_ptr<IFileSystem>& installedFileSystem() {
    static std::shared_ptr<IFileSystem> fs;
    return fs;
}
}  // namespace

// Returns a shared owner, so a caller keeps the file system it got even if another is installed
// later. Installing a null pointer brings back the real one.
std::shared_ptr<IFileSystem> DefaultFileSystem() {
    const auto& fs = installedFileSystem();
    return fs ? fs : RealFileSystem();
}

void InstallDefaultFileSystem(std::shared_ptr<IFileSystem> fs) {
    installedFileSystem() = std::move(fs);
}

// The "." matters to SyncDirectory, which cannot open an empty path.
std::string ParentFolder(const std::string& path) {
    std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

std::string JoinPath(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    return (std::filesystem::path(folder) / name).string();
}

// The process number separates processes and the atomic counter separates calls and threads within
// one. Keeping the name in the target's folder lets the later rename stay within one file system.
std::string TemporaryPathFor(const std::string& path) {
    static std::atomic<unsigned long> count{0};
    return path + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(++count);
}

std::optional<long> TemporaryFileOwner(const std::string& name) {
    // "<name>.tmp.<process>.<count>"
    const std::size_t tmp = name.rfind(".tmp.");
    if (tmp == std::string::npos) return std::nullopt;
    const std::string rest = name.substr(tmp + 5);
    const std::size_t dot = rest.find('.');
    if (dot == 0 || dot == std::string::npos || dot + 1 == rest.size()) return std::nullopt;
    const std::string pid = rest.substr(0, dot), count = rest.substr(dot + 1);
    // At most nine digits keeps the number within a 32-bit long, so stol cannot throw. A further
    // dot, as in "4210.3.x", fails the digit test on the count.
    if (pid.find_first_not_of("0123456789") != std::string::npos || pid.size() > 9 ||
        count.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stol(pid);
}

std::optional<std::string> ReadWholeFile(IFileSystem& fs, const std::string& path, IoResult& result) {
    auto file = fs.OpenRead(path, result);
    if (!file) return std::nullopt;
    std::string out;
    // The size only saves reallocations. The loop reads until the end is reported, so a file that
    // has grown since opening is still read whole.
    out.reserve(static_cast<size_t>(file->Size()));
    uint8_t chunk[65536];
    for (;;) {
        size_t got = 0;
        result = file->Read(chunk, sizeof chunk, got);
        if (!result) return std::nullopt;
        if (got == 0) return out;
        out.append(reinterpret_cast<const char*>(chunk), got);
    }
}

std::optional<std::string> WriteSyncedTemporary(IFileSystem& fs, const std::string& path,
                                                std::string_view bytes, IoResult& result) {
    std::string tmp = TemporaryPathFor(path);
    auto file = fs.OpenWrite(tmp, WriteMode::Truncate, result);
    if (!file) return std::nullopt;
    // A replacement keeps the mode the owner gave the file.
    result = fs.CopyPermissions(path, tmp);
    // The mode is set before any byte is written, and each step runs only if the ones before it
    // succeeded. The sync must come before the caller's rename, or a crash could leave the final
    // name on incomplete contents.
    if (result) result = file->Write(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (result) result = file->Sync();
    // Closes even after a failure, but reports the close error only when nothing failed earlier,
    // so the first reason survives.
    IoResult closed = file->Close();
    if (result) result = closed;
    if (!result) {
        fs.Remove(tmp);
        return std::nullopt;
    }
    return tmp;
}

IoResult ReplaceFile(IFileSystem& fs, const std::string& path, std::string_view bytes) {
    IoResult r;
    const std::optional<std::string> tmp = WriteSyncedTemporary(fs, path, bytes, r);
    if (!tmp) return r;
    // The rename swaps the name in one step, so a reader opening `path` finds either the old
    // contents or the new, not a mixture.
    if (r = fs.Rename(*tmp, path); !r) {
        fs.Remove(*tmp);
        return r;
    }
    // By now `path` already names the new contents; a failure here means only that the rename may
    // not survive a crash.
    return fs.SyncDirectory(ParentFolder(path));
}

}  // namespace engine
