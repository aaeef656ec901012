#pragma once
// The few file operations the storage needs, so tests can run on memory and inject faults.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct IoResult {
    bool ok = true;
    std::string message;  // what failed and why, with the path

    static IoResult Ok() { return {}; }
    static IoResult Failure(std::string message) { return {false, std::move(message)}; }
    explicit operator bool() const { return ok; }
};

class IReadFile {
  public:
    virtual ~IReadFile() = default;
    // Reads up to max bytes; got is 0 at the end of the file.
    virtual IoResult Read(uint8_t* out, size_t max, size_t& got) = 0;
    virtual uint64_t Size() const = 0;
};

class IWriteFile {
  public:
    virtual ~IWriteFile() = default;
    // Writes all bytes or fails (a failed write may have written a part).
    virtual IoResult Write(const uint8_t* bytes, size_t size) = 0;
    // Pushes the written bytes to the device.
    virtual IoResult Sync() = 0;
    virtual IoResult Close() = 0;
};

enum class WriteMode { Truncate, Append };

class IFileSystem {
  public:
    virtual ~IFileSystem() = default;
    virtual bool Exists(const std::string& path) = 0;
    // None, with the reason in result, when the file cannot be opened.
    virtual std::unique_ptr<IReadFile> OpenRead(const std::string& path, IoResult& result) = 0;
    // Creates the file when absent.
    virtual std::unique_ptr<IWriteFile> OpenWrite(const std::string& path, WriteMode mode,
                                                  IoResult& result) = 0;
    // Replaces `to` when it exists.
    virtual IoResult Rename(const std::string& from, const std::string& to) = 0;
    // A second name for an existing file's contents (a hard link); `to` must not exist. The new
    // name is durable after a sync of its folder; the contents are as durable as the file's.
    virtual IoResult Link(const std::string& from, const std::string& to) = 0;
    // Succeeds when the file is already absent.
    virtual IoResult Remove(const std::string& path) = 0;
    virtual IoResult CreateDirectories(const std::string& folder) = 0;
    // Makes renames and new files in the folder durable.
    virtual IoResult SyncDirectory(const std::string& folder) = 0;
    // Cuts the file to its first `size` bytes.
    virtual IoResult Truncate(const std::string& path, uint64_t size) {
        (void)size;
        return IoResult::Failure("cannot truncate " + path + ": not supported");
    }
    // Gives `to` the permission bits of `from`; nothing to do when `from` is absent.
    virtual IoResult CopyPermissions(const std::string& from, const std::string& to) {
        (void)from;
        (void)to;
        return IoResult::Ok();
    }
    // The names of the files directly in the folder.
    virtual std::vector<std::string> List(const std::string& folder, IoResult& result) {
        (void)folder;
        result = IoResult::Ok();
        return {};
    }
};

// The operating system's files (POSIX, with fsync). New files and folders are the owner's only
// (0600, 0700); a symbolic link in the last place of a path is never followed.
std::shared_ptr<IFileSystem> RealFileSystem();
// The file system engines and stores use when given none: RealFileSystem() unless a program
// installed another (a fault-injecting one, for trying failure paths from outside).
std::shared_ptr<IFileSystem> DefaultFileSystem();
// Creates the folder and any missing parents as the owner's only (0700).
IoResult MakeOwnerOnlyFolders(const std::string& folder);
void InstallDefaultFileSystem(std::shared_ptr<IFileSystem> fs);

// Folder part of a path ("." for a bare name).
std::string ParentFolder(const std::string& path);
std::string JoinPath(const std::string& folder, const std::string& name);

// A name beside `path` that no other writer uses: "<path>.tmp.<process>.<count>".
std::string TemporaryPathFor(const std::string& path);
// The process that made a name of TemporaryPathFor's form in the folder; none for any other name.
std::optional<long> TemporaryFileOwner(const std::string& name);
// The whole file, or none with the reason in result.
std::optional<std::string> ReadWholeFile(IFileSystem& fs, const std::string& path, IoResult& result);
// Writes the bytes to a new temporary file beside `path` (see TemporaryPathFor), with the
// permissions of `path` when it exists, and syncs it; its name, or none with the reason in
// result and no temporary left behind.
std::optional<std::string> WriteSyncedTemporary(IFileSystem& fs, const std::string& path,
                                                std::string_view bytes, IoResult& result);
// Replaces the file with the bytes: written to a temporary file beside it, synced, renamed over
// it, then the folder is synced. On failure the old file stays whole and the temporary is removed.
IoResult ReplaceFile(IFileSystem& fs, const std::string& path, std::string_view bytes);

}  // namespace engine
