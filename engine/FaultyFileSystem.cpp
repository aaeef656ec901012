/*
 * Wraps another file system and makes chosen operations fail on schedule, passing the rest
 * through. Parse turns the fault text into Fault records. An operation that has an Op first asks
 * Inject, which counts it against the matching records and hands back a ready failure or nothing.
 * Opened files come back in wrappers that ask the same FaultyFileSystem on each read, write and
 * sync, so the counters and space budgets in m_faults run on across files and reopenings. The
 * wrappers hold a plain reference to it, so it must outlive the files it opened.
 */
#include "engine/FaultyFileSystem.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>

namespace engine {
namespace {

using Op = FaultyFileSystem::Op;

struct Named {
    std::string_view name;
    Op op;
};
// Parse searches this table by name and opName searches it by value, so an Op left out of it could
// not be asked for and would print as "?".
constexpr Named kOps[] = {
    {"open-read", Op::OpenRead}, {"read", Op::Read},         {"open-write", Op::OpenWrite},
    {"write", Op::Write},        {"sync", Op::Sync},         {"rename", Op::Rename},
    {"link", Op::Link},          {"remove", Op::Remove},     {"sync-dir", Op::SyncDir},
    {"mkdir", Op::MakeDir},      {"truncate", Op::Truncate}, {"space", Op::Space}};

struct NamedError {
    std::string_view name;
    int error;
};
// Parse takes an error of 0 as "not found", which works because errno values are positive.
constexpr NamedError kErrors[] = {{"EACCES", EACCES}, {"EPERM", EPERM},   {"ENOSPC", ENOSPC},
                                  {"EIO", EIO},       {"EROFS", EROFS},   {"EDQUOT", EDQUOT},
                                  {"ENOENT", ENOENT}, {"EISDIR", EISDIR}, {"EBUSY", EBUSY},
                                  {"EXDEV", EXDEV},   {"ELOOP", ELOOP},   {"EMFILE", EMFILE}};

// Keeps empty parts: "a::b" gives "a", "" and "b", and an empty text gives one empty part. The
// parts point into `text`, which must outlive them.
std::vector<std::string_view> split(std::string_view text, char at) {
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        const std::size_t end = text.find(at, from);
        parts.push_back(
            text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from));
        if (end == std::string_view::npos) return parts;
        from = end + 1;
    }
}

// The whole text must be the number: "12x", " 12", "+12" and an empty text give none, as does a
// value too large for T.
template <typename T>
std::optional<T> number(std::string_view text) {
    T v{};
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || ec != std::errc{} || p != text.data() + text.size()) return std::nullopt;
    return v;
}

// Only a '*' at the end is special; elsewhere it stands for itself. "save*" matches
// "/data/save.dat", because the folder is dropped before comparing.
bool matches(const std::string& pattern, const std::string& path) {
    const std::string name = std::filesystem::path(path).filename().string();
    if (!pattern.empty() && pattern.back() == '*')
        return name.starts_with(pattern.substr(0, pattern.size() - 1));
    return name == pattern;
}

const char* opName(Op op) {
    // Each name is a string literal, so data() ends in a zero byte and stays valid for the whole
    // run.
    for (const Named& n : kOps)
        if (n.op == op) return n.name.data();
    return "?";
}

class FaultyReadFile final : public IReadFile {
  public:
    FaultyReadFile(FaultyFileSystem& fs, std::unique_ptr<IReadFile> inner, std::string path)
        : m_fs(fs), m_inner(std::move(inner)), m_path(std::move(path)) {}
    IoResult Read(uint8_t* out, size_t max, size_t& got) override {
        if (auto failure = m_fs.Inject(Op::Read, m_path)) {
            got = 0;
            return *failure;
        }
        return m_inner->Read(out, max, got);
    }
    uint64_t Size() const override { return m_inner->Size(); }

  private:
    FaultyFileSystem& m_fs;
    std::unique_ptr<IReadFile> m_inner;
    std::string m_path;
};

class FaultyWriteFile final : public IWriteFile {
  public:
    FaultyWriteFile(FaultyFileSystem& fs, std::unique_ptr<IWriteFile> inner, std::string path)
        : m_fs(fs), m_inner(std::move(inner)), m_path(std::move(path)) {}
    IoResult Write(const uint8_t* bytes, size_t size) override {
        // Half is rounded down, so a one-byte write stores nothing. The result of the partial
        // write is dropped, since the injected failure is what the caller must see. This path
        // returns before TakeSpace, so it uses up no space budget.
        if (auto failure = m_fs.Inject(Op::Write, m_path)) {
            m_inner->Write(bytes, size / 2);
            return *failure;
        }
        // With 40 bytes of space left, a write of 60 stores 40 and then fails with ENOSPC; the
        // next write stores none.
        const size_t fits = m_fs.TakeSpace(m_path, size);
        if (fits < size) {
            m_inner->Write(bytes, fits);
            return IoResult::Failure("cannot write " + m_path + ": " + std::strerror(ENOSPC));
        }
        return m_inner->Write(bytes, size);
    }
    IoResult Sync() override {
        if (auto failure = m_fs.Inject(Op::Sync, m_path)) return *failure;
        return m_inner->Sync();
    }
    // No Op stands for closing, so a close fails only when the inner file's does.
    IoResult Close() override { return m_inner->Close(); }

  private:
    FaultyFileSystem& m_fs;
    std::unique_ptr<IWriteFile> m_inner;
    std::string m_path;
};

}  // namespace

FaultyFileSystem::FaultyFileSystem(std::shared_ptr<IFileSystem> inner, std::vector<Fault> faults)
    : m_inner(std::move(inner)), m_faults(std::move(faults)) {}

// One bad item rejects the whole text, including the faults already read. Empty items are skipped,
// so an empty text or a trailing ';' is accepted. As an example, "write:save*:EIO:2:1" fails only
// the second write to files whose names start with "save".
std::optional<std::vector<FaultyFileSystem::Fault>> FaultyFileSystem::Parse(std::string_view text,
                                                                            std::string& why) {
    std::vector<Fault> faults;
    for (std::string_view item : split(text, ';')) {
        if (item.empty()) continue;
        const std::vector<std::string_view> parts = split(item, ':');
        if (parts.size() < 3 || parts.size() > 5 || parts[1].empty()) {
            why = "'" + std::string(item) + "' is not OP:NAME:ERROR[:FROM[:COUNT]]";
            return std::nullopt;
        }
        Fault f;
        // A default Fault already holds a valid Op, so f.op alone could not show that the name was
        // unknown.
        bool known = false;
        for (const Named& n : kOps)
            if (n.name == parts[0]) f.op = n.op, known = true;
        if (!known) {
            why = "unknown operation '" + std::string(parts[0]) + "'";
            return std::nullopt;
        }
        f.name = std::string(parts[1]);
        // Here the third part is a byte count and not an errno name, so this case must be handled
        // before the error lookup; FROM and COUNT are refused.
        if (f.op == Op::Space) {
            const auto bytes = number<unsigned long long>(parts[2]);
            if (!bytes || parts.size() != 3) {
                why = "'" + std::string(item) + "' is not space:NAME:BYTES";
                return std::nullopt;
            }
            f.space = *bytes;
            faults.push_back(std::move(f));
            continue;
        }
        for (const NamedError& e : kErrors)
            if (e.name == parts[2]) f.error = e.error;
        if (!f.error) {
            why = "unknown error '" + std::string(parts[2]) + "'";
            return std::nullopt;
        }
        const auto from = parts.size() > 3 ? number<long>(parts[3]) : std::optional<long>(1);
        const auto count = parts.size() > 4 ? number<long>(parts[4]) : std::optional<long>(0);
        if (!from || *from < 1 || !count || *count < 0) {
            why = "'" + std::string(item) + "': FROM is a whole number from 1, COUNT one from 0";
            return std::nullopt;
        }
        f.from = *from;
        f.count = *count;
        faults.push_back(std::move(f));
    }
    return faults;
}

// The first fault that is due ends the search, so faults later in the list do not count that
// operation. A fault that matches but is not due still counts it.
std::optional<IoResult> FaultyFileSystem::Inject(Op op, const std::string& path) {
    for (Fault& f : m_faults) {
        if (f.op != op || !(f.name == "*" || matches(f.name, path))) continue;
        ++f.seen;
        // With from 2 and count 3, the operations seen as 2, 3 and 4 fail and the fifth goes
        // through again. A count of 0 leaves the end open.
        if (f.seen < f.from || (f.count > 0 && f.seen >= f.from + f.count)) continue;
        return IoResult::Failure(std::string("cannot ") + opName(op) + " " + path + ": " +
                                 std::strerror(f.error));
    }
    return std::nullopt;
}

// When several space faults match, the tightest one decides: budgets of 100 and 30 let a write of
// 50 store 30, leaving 70 and 0.
size_t FaultyFileSystem::TakeSpace(const std::string& path, size_t size) {
    size_t fits = size;
    for (Fault& f : m_faults) {
        if (f.op != Op::Space || !(f.name == "*" || matches(f.name, path))) continue;
        fits = std::min<size_t>(fits, size_t(std::min<unsigned long long>(f.space, size)));
    }
    // A second pass is needed because `fits` is final only after every budget has been looked at.
    // It is no larger than any matching budget, so the unsigned subtraction cannot wrap.
    for (Fault& f : m_faults)
        if (f.op == Op::Space && (f.name == "*" || matches(f.name, path))) f.space -= fits;
    return fits;
}

std::unique_ptr<IReadFile> FaultyFileSystem::OpenRead(const std::string& path, IoResult& result) {
    if (auto failure = Inject(Op::OpenRead, path)) {
        result = *failure;
        return nullptr;
    }
    auto file = m_inner->OpenRead(path, result);
    if (!file) return nullptr;
    return std::make_unique<FaultyReadFile>(*this, std::move(file), path);
}

std::unique_ptr<IWriteFile> FaultyFileSystem::OpenWrite(const std::string& path, WriteMode mode,
                                                        IoResult& result) {
    if (auto failure = Inject(Op::OpenWrite, path)) {
        result = *failure;
        return nullptr;
    }
    auto file = m_inner->OpenWrite(path, mode, result);
    if (!file) return nullptr;
    return std::make_unique<FaultyWriteFile>(*this, std::move(file), path);
}

// The fault is matched against the new name. In a ReplaceFile of "save.dat", a rename fault
// therefore names "save.dat", while a write fault needs "save.dat*" to catch the temporary file.
IoResult FaultyFileSystem::Rename(const std::string& from, const std::string& to) {
    if (auto failure = Inject(Op::Rename, to)) return *failure;
    return m_inner->Rename(from, to);
}

IoResult FaultyFileSystem::Link(const std::string& from, const std::string& to) {
    if (auto failure = Inject(Op::Link, to)) return *failure;
    return m_inner->Link(from, to);
}

IoResult FaultyFileSystem::Remove(const std::string& path) {
    if (auto failure = Inject(Op::Remove, path)) return *failure;
    return m_inner->Remove(path);
}

// Counts once per call, however many parents the inner file system creates, and matches the last
// folder of the path.
IoResult FaultyFileSystem::CreateDirectories(const std::string& folder) {
    if (auto failure = Inject(Op::MakeDir, folder)) return *failure;
    return m_inner->CreateDirectories(folder);
}

IoResult FaultyFileSystem::SyncDirectory(const std::string& folder) {
    if (auto failure = Inject(Op::SyncDir, folder)) return *failure;
    return m_inner->SyncDirectory(folder);
}

IoResult FaultyFileSystem::Truncate(const std::string& path, uint64_t size) {
    if (auto failure = Inject(Op::Truncate, path)) return *failure;
    return m_inner->Truncate(path, size);
}

}  // namespace engine
