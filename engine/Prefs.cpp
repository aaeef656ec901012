#include "engine/Prefs.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/FileSystem.h"
#include "engine/Log.h"
#include "engine/Utf8.h"

namespace engine {
namespace {

using nlohmann::json;

constexpr char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string toBase64(std::string_view in) {
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : in) {
        acc = (acc << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kB64[(acc >> bits) & 0x3F];
        }
    }
    if (bits > 0) out += kB64[(acc << (6 - bits)) & 0x3F];
    while (out.size() % 4) out += '=';
    return out;
}

std::optional<std::string> fromBase64(std::string_view in) {
    std::string out;
    std::uint32_t acc = 0;
    int bits = 0;
    for (char c : in) {
        if (c == '=') break;
        const char* p = std::char_traits<char>::find(kB64, 64, c);
        if (!p) return std::nullopt;
        acc = (acc << 6) | std::uint32_t(p - kB64);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xFF);
        }
    }
    return out;
}

// Non-finite floats have no JSON number form, so they are written as text.
json floatToJson(float f) {
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    return double(f);
}

std::optional<float> floatFromJson(const json& j) {
    if (j.is_number()) return float(j.get<double>());
    if (j.is_string()) {
        const auto& s = j.get_ref<const std::string&>();
        if (s == "NaN") return std::numeric_limits<float>::quiet_NaN();
        if (s == "Infinity") return std::numeric_limits<float>::infinity();
        if (s == "-Infinity") return -std::numeric_limits<float>::infinity();
    }
    return std::nullopt;
}

using Values = std::map<std::string, std::variant<std::string, int, float>, std::less<>>;

constexpr std::string_view kLogMagic = "HFPRLOG1";
constexpr std::size_t kLogHeaderBytes = 16;

bool sameValue(const std::variant<std::string, int, float>& a,
               const std::variant<std::string, int, float>& b) {
    if (a.index() != b.index()) return false;
    if (const auto* f = std::get_if<float>(&a))
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    return a == b;
}

bool sameValues(const Values& a, const Values& b) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
        if (i->first != j->first || !sameValue(i->second, j->second)) return false;
    return true;
}

void putVarint(std::string& out, std::uint64_t v) {
    while (v >= 0x80) {
        out += char((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += char(v);
}

void putBytes(std::string& out, std::string_view bytes) {
    putVarint(out, bytes.size());
    out += bytes;
}

void putU32(std::string& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out += char((v >> (8 * i)) & 0xFF);
}

void putU64(std::string& out, std::uint64_t v) {
    for (int i = 0; i < 8; ++i) out += char((v >> (8 * i)) & 0xFF);
}

std::uint64_t getU(std::string_view in, std::size_t at, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t(static_cast<unsigned char>(in[at + i])) << (8 * i);
    return v;
}

std::uint32_t checksum(std::string_view bytes) {
    return std::uint32_t(::crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), uInt(bytes.size())));
}

// The spans of `now` that differ from `was`, as (kept bytes, removed bytes, inserted text)
// triples, found by walking both and resynchronising on the next run of equal bytes nearby.
// Equal runs shorter than kSync are folded into the change around them.
void putEdits(std::string& out, std::string_view was, std::string_view now) {
    constexpr std::size_t kSync = 8, kReach = 48;
    struct Edit {
        std::size_t keep, remove;
        std::string_view insert;
    };
    std::vector<Edit> edits;
    std::size_t i = 0, j = 0, kept = 0;
    // The common tail is never part of an edit.
    std::size_t tail = 0;
    while (tail < was.size() && tail < now.size() && was[was.size() - 1 - tail] == now[now.size() - 1 - tail])
        ++tail;
    const std::size_t wasEnd = was.size() - tail, nowEnd = now.size() - tail;
    auto same = [&](std::size_t a, std::size_t b) {
        if (a + kSync > wasEnd || b + kSync > nowEnd) return a == wasEnd && b == nowEnd;
        return was.compare(a, kSync, now, b, kSync) == 0;
    };
    while (i < wasEnd || j < nowEnd) {
        if (i < wasEnd && j < nowEnd && was[i] == now[j]) {
            ++i, ++j, ++kept;
            continue;
        }
        // The nearest (a, b) past the change where both texts agree again.
        std::size_t a = wasEnd, b = nowEnd;
        bool found = false;
        for (std::size_t d = 1; d <= 2 * kReach && !found; ++d) {
            for (std::size_t da = 0; da <= d && !found; ++da) {
                const std::size_t db = d - da;
                if (i + da > wasEnd || j + db > nowEnd || da > kReach || db > kReach) continue;
                if (same(i + da, j + db)) a = i + da, b = j + db, found = true;
            }
        }
        edits.push_back({kept, a - i, now.substr(j, b - j)});
        i = a, j = b, kept = 0;
    }
    putVarint(out, edits.size());
    for (const Edit& e : edits) {
        putVarint(out, e.keep);
        putVarint(out, e.remove);
        putBytes(out, e.insert);
    }
}

// The file's text: the values under the id its log names.
std::string documentText(const Values& values, std::uint64_t id) {
    json entries = json::object();
    for (const auto& [key, v] : values) {
        json e;
        if (const auto* s = std::get_if<std::string>(&v)) {
            e["type"] = "string";
            // Bytes that are not UTF-8 have no JSON text form; keep them exactly.
            if (isValidUtf8(*s))
                e["value"] = *s;
            else
                e["base64"] = toBase64(*s);
        } else if (const auto* i = std::get_if<int>(&v)) {
            e["type"] = "int";
            e["value"] = *i;
        } else {
            e["type"] = "float";
            e["value"] = floatToJson(std::get<float>(v));
        }
        entries[key] = std::move(e);
    }
    json doc = {{"version", 1}, {"log", id}, {"values", std::move(entries)}};
    // Keys are the game's own constants; one that is not UTF-8 gets replacement characters.
    return doc.dump(1, '\t', false, json::error_handler_t::replace);
}

// One log record: the changes from `was` to `now`, framed by length and checksum.
std::string changesRecord(const Values& was, const Values& now) {
    std::string body;
    auto put = [&](const std::string& key, const std::variant<std::string, int, float>& v,
                   const std::variant<std::string, int, float>* old) {
        if (const auto* text = std::get_if<std::string>(&v)) {
            const auto* oldText = old ? std::get_if<std::string>(old) : nullptr;
            if (oldText && oldText->size() > 64) {
                body += 'E';
                putBytes(body, key);
                putEdits(body, *oldText, *text);
            } else {
                body += 'S';
                putBytes(body, key);
                putBytes(body, *text);
            }
        } else if (const auto* n = std::get_if<int>(&v)) {
            body += 'I';
            putBytes(body, key);
            putU32(body, std::uint32_t(*n));
        } else {
            body += 'F';
            putBytes(body, key);
            putU32(body, std::bit_cast<std::uint32_t>(std::get<float>(v)));
        }
    };
    for (const auto& [key, v] : was)
        if (!now.count(key)) {
            body += 'D';
            putBytes(body, key);
        }
    for (const auto& [key, v] : now) {
        auto old = was.find(key);
        if (old == was.end())
            put(key, v, nullptr);
        else if (!sameValue(old->second, v))
            put(key, v, &old->second);
    }
    std::string record;
    putU32(record, std::uint32_t(body.size()));
    putU32(record, checksum(body));
    record += body;
    return record;
}

// Applies one record's body to the values; false (values unchanged) when it does not read.
bool applyChanges(std::string_view body, Values& values) {
    Values next = values;
    std::size_t at = 0;
    auto varint = [&](std::uint64_t& v) {
        v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            if (at >= body.size()) return false;
            const auto c = static_cast<unsigned char>(body[at++]);
            v |= std::uint64_t(c & 0x7F) << shift;
            if (!(c & 0x80)) return true;
        }
        return false;
    };
    auto bytes = [&](std::string_view& out) {
        std::uint64_t n = 0;
        if (!varint(n) || n > body.size() - at) return false;
        out = body.substr(at, n);
        at += n;
        return true;
    };
    while (at < body.size()) {
        const char op = body[at++];
        std::string_view key;
        if (!bytes(key)) return false;
        if (op == 'D') {
            next.erase(std::string(key));
        } else if (op == 'S') {
            std::string_view text;
            if (!bytes(text)) return false;
            next.insert_or_assign(std::string(key), std::string(text));
        } else if (op == 'I' || op == 'F') {
            if (body.size() - at < 4) return false;
            const auto bits = std::uint32_t(getU(body, at, 4));
            at += 4;
            if (op == 'I')
                next.insert_or_assign(std::string(key), int(std::int32_t(bits)));
            else
                next.insert_or_assign(std::string(key), std::bit_cast<float>(bits));
        } else if (op == 'E') {
            auto it = next.find(key);
            const auto* was = it == next.end() ? nullptr : std::get_if<std::string>(&it->second);
            std::uint64_t count = 0;
            if (!was || !varint(count)) return false;
            std::string now;
            std::size_t from = 0;
            for (std::uint64_t e = 0; e < count; ++e) {
                std::uint64_t keep = 0, remove = 0;
                std::string_view insert;
                if (!varint(keep) || !varint(remove) || !bytes(insert)) return false;
                if (keep > was->size() - from || remove > was->size() - from - keep) return false;
                now.append(*was, from, keep);
                now += insert;
                from += keep + remove;
            }
            now.append(*was, from);
            it->second = std::move(now);
        } else {
            return false;
        }
    }
    values = std::move(next);
    return true;
}

}  // namespace

PrefsStore::PrefsStore() {
    load();
}

std::filesystem::path PrefsStore::filePath() const {
    return Engine::current().config().persistentDataPath / std::string(kFileName);
}

std::string PrefsStore::getString(std::string_view key, std::string_view def) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (const auto* s = std::get_if<std::string>(&it->second)) return *s;
    return std::string(def);
}

int PrefsStore::getInt(std::string_view key, int def) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (const auto* v = std::get_if<int>(&it->second)) return *v;
    return def;
}

float PrefsStore::getFloat(std::string_view key, float def) const {
    auto it = values_.find(key);
    if (it != values_.end())
        if (const auto* v = std::get_if<float>(&it->second)) return *v;
    return def;
}

void PrefsStore::set(std::string_view key, Value v) {
    auto it = values_.find(key);
    if (it == values_.end())
        values_.emplace(std::string(key), std::move(v));
    else
        it->second = std::move(v);
    dirty_ = true;
}

void PrefsStore::setString(std::string_view key, std::string_view value) {
    set(key, std::string(value));
}
void PrefsStore::setInt(std::string_view key, int value) {
    set(key, value);
}
void PrefsStore::setFloat(std::string_view key, float value) {
    set(key, value);
}

void PrefsStore::deleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    dirty_ = true;
}

void PrefsStore::deleteAll() {
    values_.clear();
    dirty_ = true;
}

bool PrefsStore::save() {
    Engine& eng = Engine::current();
    const std::string path = filePath().string();
    if (!loadError_.empty() || eng.config().readOnlyData) {
        lastSaveError_ = "cannot write " + path + ": " +
                         (loadError_.empty() ? "the data is open for reading only" : "it could not be read");
        ++failedSaves_;
        Log::error("Prefs: " + lastSaveError_);
        return false;
    }
    // The files already hold these very values: nothing to write, and nothing to wait for.
    if (diskKnown_ && sameValues(values_, onDisk_)) {
        lastSaveError_.clear();
        dirty_ = false;
        return true;
    }
    std::string why;
    bool ok = false;
    std::string record;
    if (diskKnown_ && logState_ != LogState::WriteWhole) record = changesRecord(onDisk_, values_);
    const std::uint64_t logLimit = std::max<std::uint64_t>(kCompactLogBytes, 4 * lastGood_.size());
    // The first save of a session writes the values whole, so the copy kept beside the file is
    // the end of the session before.
    if (!record.empty() && wroteWhole_ && logBytes_ + record.size() + kLogHeaderBytes <= logLimit) {
        ok = appendChanges(record, why);
    } else {
        // A sync still due this frame is of values the whole file holds too.
        if (syncPending_) syncLog();
        ok = writeWhole(why);
    }
    if (!ok) {
        failed("cannot write " + path + ": " + why);
        return false;
    }
    onDisk_ = values_;
    diskKnown_ = true;
    lastSaveError_.clear();
    dirty_ = false;
    return true;
}

void PrefsStore::failed(const std::string& why) {
    lastSaveError_ = why;
    ++failedSaves_;
    // What the files hold is not known now: the next save writes the values whole.
    diskKnown_ = false;
    logState_ = LogState::WriteWhole;
    log_.reset();
    dirty_ = true;
    Log::error("Prefs: " + lastSaveError_);
}

bool PrefsStore::appendChanges(const std::string& record, std::string& why) {
    Engine& eng = Engine::current();
    IFileSystem& fs = eng.fileSystem();
    const std::string path = filePath().string() + std::string(kLogSuffix);
    IoResult r;
    bool created = false;
    if (logState_ == LogState::Restart) {
        // A log for the file now on disk, over the one before (which names an older file).
        log_.reset();
        created = !fs.Exists(path);
        log_ = fs.OpenWrite(path, WriteMode::Truncate, r);
        std::string header(kLogMagic);
        putU64(header, fileId_);
        header += record;
        if (log_) r = log_->Write(reinterpret_cast<const std::uint8_t*>(header.data()), header.size());
        logBytes_ = kLogHeaderBytes;
    } else {
        if (!log_) log_ = fs.OpenWrite(path, WriteMode::Append, r);
        if (log_) r = log_->Write(reinterpret_cast<const std::uint8_t*>(record.data()), record.size());
    }
    // A new file's name is durable only after its folder's sync: that one is not put off.
    if (r && created) r = log_->Sync();
    if (r && created) r = fs.SyncDirectory(ParentFolder(path));
    if (!r) {
        why = r.message;
        return false;
    }
    logBytes_ += record.size();
    logState_ = LogState::Append;
    // Saves made during a frame are synced once, at its end; any other save before it returns.
    if (!created && eng.stepping()) {
        syncPending_ = true;
    } else if (!created) {
        syncPending_ = false;
        if (r = log_->Sync(); !r) {
            why = r.message;
            return false;
        }
    }
    return true;
}

void PrefsStore::syncLog() {
    syncPending_ = false;
    if (!log_) return;
    if (IoResult r = log_->Sync(); !r)
        failed("cannot write " + filePath().string() + std::string(kLogSuffix) + ": " + r.message);
}

void PrefsStore::endOfFrame() {
    if (syncPending_) syncLog();
}

bool PrefsStore::writeWhole(std::string& why) {
    const std::string path = filePath().string();
    // A new id, so a log left from an earlier file is never read as this one's.
    const std::uint64_t id = ++lastId_;
    std::string text = documentText(values_, id);
    // The values before this save were the file's and its log's: the copy kept beside holds them.
    if (diskKnown_ && logBytes_ > kLogHeaderBytes) {
        lastGood_ = documentText(onDisk_, fileId_);
        fileSavedHere_ = false;
    }
    IFileSystem& fs = Engine::current().fileSystem();
    const std::string lastPath = path + std::string(kLastGoodSuffix);
    // The copy beside the file is whole before the file is replaced, so a file damaged later
    // always has a good text to fall back to. Both new texts are synced first and one folder sync
    // then makes both renames durable.
    std::optional<std::string> lastTmp;
    if (!lastGood_.empty() && lastGood_ != lastGoodCopy_) {
        // The file this store wrote and synced holds that text: a second name for it keeps the
        // copy without writing and syncing the text again.
        if (fileSavedHere_) {
            std::string linked = TemporaryPathFor(lastPath);
            if (fs.Link(path, linked)) lastTmp = std::move(linked);
        }
        if (!lastTmp) {
            IoResult r;
            lastTmp = WriteSyncedTemporary(fs, lastPath, lastGood_, r);
            if (!lastTmp) Log::warning("Prefs: cannot keep the last good copy: " + r.message);
        }
    }
    IoResult r;
    const std::optional<std::string> tmp = WriteSyncedTemporary(fs, path, text, r);
    bool copyRenamed = false;
    if (lastTmp) {
        if (IoResult c = fs.Rename(*lastTmp, lastPath)) {
            copyRenamed = true;
        } else {
            fs.Remove(*lastTmp);
            Log::warning("Prefs: cannot keep the last good copy: " + c.message);
        }
    }
    if (tmp) {
        if (r = fs.Rename(*tmp, path); !r) fs.Remove(*tmp);
    }
    if (tmp || copyRenamed) {
        IoResult synced = fs.SyncDirectory(ParentFolder(path));
        if (r) r = synced;
        if (copyRenamed && synced)
            lastGoodCopy_ = lastGood_;
        else if (copyRenamed)
            Log::warning("Prefs: cannot keep the last good copy: " + synced.message);
    }
    if (!r) {
        fileHoldsLastGood_ = fileSavedHere_ = false;  // the file may hold either text now
        why = r.message;
        return false;
    }
    lastGood_ = std::move(text);
    fileHoldsLastGood_ = fileSavedHere_ = true;
    fileId_ = id;
    wroteWhole_ = true;
    // The log on disk names the file before: a new one starts with the next change.
    log_.reset();
    logState_ = LogState::Restart;
    logBytes_ = 0;
    return true;
}

void PrefsStore::shutdown() {
    if (syncPending_) syncLog();
    if (dirty_ && loadError_.empty() && !Engine::current().config().readOnlyData) save();
    log_.reset();
}

namespace {

struct Parsed {
    std::map<std::string, std::variant<std::string, int, float>, std::less<>> values;
    std::string fatal;                 // why the text is no preferences document at all
    std::vector<std::string> skipped;  // entries that were left out
    std::optional<std::uint64_t> id;   // the id its log names (none in files of older versions)
};

Parsed parsePrefs(const std::string& text);

}  // namespace

void PrefsStore::keepDamagedCopy(const std::string& path) {
    // Kept beside the store, never over an earlier copy.
    if (damagedCopyKept_) return;
    damagedCopyKept_ = true;
    IFileSystem& fs = Engine::current().fileSystem();
    IoResult r;
    const auto bytes = ReadWholeFile(fs, path, r);
    if (!bytes) return;
    std::string copy = path + ".corrupt";
    for (int n = 1; fs.Exists(copy); ++n) copy = path + ".corrupt." + std::to_string(n);
    if (IoResult w = ReplaceFile(fs, copy, *bytes))
        Log::warning("Prefs: the damaged file is kept as " + std::filesystem::path(copy).filename().string());
    else
        Log::error("Prefs: cannot keep a copy of the damaged file: " + w.message);
}

namespace {

// The whole file, refusing one above the limit before reading it.
std::optional<std::string> readBounded(IFileSystem& fs, const std::string& path, IoResult& r) {
    auto file = fs.OpenRead(path, r);
    if (!file) return std::nullopt;
    if (file->Size() > PrefsStore::kMaxFileBytes) {
        r = IoResult::Failure(path + " holds " + std::to_string(file->Size()) + " bytes, more than the " +
                              std::to_string(PrefsStore::kMaxFileBytes) + " a save may take");
        return std::nullopt;
    }
    file.reset();
    return ReadWholeFile(fs, path, r);
}

}  // namespace

void PrefsStore::load() {
    Engine& eng = Engine::current();
    IFileSystem& fs = eng.fileSystem();
    const std::string path = filePath().string();
    if (!fs.Exists(path)) {
        loadLog(false, std::nullopt);
        return;
    }
    const bool writable = !eng.config().readOnlyData;
    IoResult r;
    const auto text = readBounded(fs, path, r);
    if (!text) {
        // Unread is not damaged: nothing is replaced or written over it.
        loadError_ = r.message;
        Log::error("Prefs: " + loadError_ + "; the preferences are not used or written");
        return;
    }
    Parsed main = parsePrefs(*text);
    if (main.fatal.empty()) {
        values_ = std::move(main.values);
        if (main.id) lastId_ = fileId_ = *main.id;
        loadLog(main.id.has_value(), main.id);
        if (!loadError_.empty()) {
            values_.clear();
            return;
        }
        if (main.skipped.empty()) {
            lastGood_ = *text;
            fileHoldsLastGood_ = true;
            onDisk_ = values_;
            diskKnown_ = true;
            return;
        }
        for (const auto& why : main.skipped) {
            Log::warning("Prefs: " + path + ": skipped " + why);
            damage_.push_back("skipped " + why);
        }
        if (writable) keepDamagedCopy(path);
        dirty_ = true;  // the next save writes the file without the bad entries
        return;
    }
    damage_.push_back(path + " is damaged (" + main.fatal + ")");
    if (writable) keepDamagedCopy(path);
    dirty_ = true;
    // The log names the damaged file: its changes cannot be put on the copy beside it.
    loadLog(false, std::nullopt);
    // The last good copy beside it, when there is one that reads whole.
    const std::string lastPath = path + std::string(kLastGoodSuffix);
    if (fs.Exists(lastPath)) {
        const auto last = readBounded(fs, lastPath, r);
        if (!last) {
            loadError_ = r.message;
            values_.clear();
            Log::error("Prefs: " + path + " is corrupt and " + loadError_ + "; nothing is used or written");
            return;
        }
        Parsed previous = parsePrefs(*last);
        if (previous.fatal.empty() && previous.skipped.empty()) {
            values_ = std::move(previous.values);
            if (previous.id) lastId_ = std::max(lastId_, *previous.id);
            lastGood_ = lastGoodCopy_ = *last;
            damage_.push_back("loaded the last good copy " +
                              std::filesystem::path(lastPath).filename().string());
            Log::error("Prefs: " + path + " is corrupt (" + main.fatal + "); loaded the last good copy " +
                       std::filesystem::path(lastPath).filename().string());
            return;
        }
    }
    Log::error("Prefs: " + path + " is corrupt (" + main.fatal + "); starting empty");
}

// The log beside the file: its records are put on the values when it names the file read
// (`apply`); its id is noted either way, so the next file gets a new one. A record cut by a crash
// ends it; so does a damaged one, which is noted.
void PrefsStore::loadLog(bool apply, std::optional<std::uint64_t> fileId) {
    IFileSystem& fs = Engine::current().fileSystem();
    const std::string path = filePath().string() + std::string(kLogSuffix);
    logState_ = fileId ? LogState::Restart : LogState::WriteWhole;
    logBytes_ = 0;
    if (!fs.Exists(path)) return;
    IoResult r;
    const auto bytes = readBounded(fs, path, r);
    if (!bytes) {
        if (!apply) return;  // its changes are not wanted: the next file starts a new log
        loadError_ = r.message;
        Log::error("Prefs: " + loadError_ + "; the preferences are not used or written");
        return;
    }
    const std::string_view log(*bytes);
    if (log.size() < kLogHeaderBytes || log.substr(0, kLogMagic.size()) != kLogMagic) return;
    const std::uint64_t id = getU(log, kLogMagic.size(), 8);
    lastId_ = std::max(lastId_, id);
    if (!apply || id != fileId) return;
    std::size_t at = kLogHeaderBytes;
    while (at < log.size()) {
        if (log.size() - at < 8) break;
        const std::uint64_t size = getU(log, at, 4);
        const auto sum = std::uint32_t(getU(log, at + 4, 4));
        if (size > log.size() - at - 8) break;
        const std::string_view body = log.substr(at + 8, size);
        if (checksum(body) != sum || !applyChanges(body, values_)) {
            // Past the last record, a bad one is what a crash during its write leaves.
            if (at + 8 + size < log.size()) {
                damage_.push_back(path + " is damaged after byte " + std::to_string(at) +
                                  "; the changes after it are lost");
                Log::error("Prefs: " + damage_.back());
            }
            break;
        }
        at += 8 + size;
    }
    if (at == log.size()) {
        logState_ = LogState::Append;
        logBytes_ = at;
    } else {
        Log::warning("Prefs: " + path + ": the last change was cut short (" +
                     std::to_string(log.size() - at) + " bytes); the values saved before it are used");
        logState_ = LogState::WriteWhole;
    }
}

bool PrefsStore::restoreLastGood(const std::string& why) {
    Engine& eng = Engine::current();
    IFileSystem& fs = eng.fileSystem();
    const std::string path = filePath().string();
    const std::string lastName =
        std::filesystem::path(path).filename().string() + std::string(kLastGoodSuffix);
    damage_.push_back(path + " is damaged (" + why + ")");
    if (!eng.config().readOnlyData) keepDamagedCopy(path);
    // The file's text is no good copy: the one beside it stays until a good text replaces it.
    const std::string fileText = fileHoldsLastGood_ ? lastGood_ : std::string();
    fileHoldsLastGood_ = fileSavedHere_ = false;
    diskKnown_ = false;
    logState_ = LogState::WriteWhole;
    dirty_ = true;
    const std::string lastPath = path + std::string(kLastGoodSuffix);
    IoResult r;
    const auto last = fs.Exists(lastPath) ? readBounded(fs, lastPath, r) : std::nullopt;
    Parsed previous = last ? parsePrefs(*last) : Parsed{{}, "absent", {}, std::nullopt};
    if (!last || !previous.fatal.empty() || !previous.skipped.empty() || *last == fileText) {
        if (!fileText.empty() && lastGood_ == fileText) lastGood_.clear();
        Log::error("Prefs: " + path + " is damaged (" + why + "); no usable " + lastName);
        return false;
    }
    values_ = std::move(previous.values);
    lastGood_ = lastGoodCopy_ = *last;
    damage_.push_back("loaded the last good copy " + lastName);
    Log::error("Prefs: " + path + " is damaged (" + why + "); loaded the last good copy " + lastName);
    return true;
}

namespace {

Parsed parsePrefs(const std::string& text) {
    Parsed out;
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("values") || !doc["values"].is_object()) {
        out.fatal = "not a preferences document";
        return out;
    }
    if (auto id = doc.find("log"); id != doc.end() && id->is_number_unsigned())
        out.id = id->get<std::uint64_t>();
    for (const auto& [key, e] : doc["values"].items()) {
        const std::string type = e.is_object() && e.contains("type") && e["type"].is_string()
                                     ? e["type"].get<std::string>()
                                     : std::string();
        if (type == "string" && e.contains("value") && e["value"].is_string()) {
            out.values.emplace(key, e["value"].get<std::string>());
        } else if (type == "string" && e.contains("base64") && e["base64"].is_string()) {
            if (auto bytes = fromBase64(e["base64"].get<std::string>()))
                out.values.emplace(key, std::move(*bytes));
            else
                out.skipped.push_back("bad bytes for key " + key);
        } else if (type == "int" && e.contains("value") && e["value"].is_number_integer() &&
                   e["value"].get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                   e["value"].get<std::int64_t>() <= std::numeric_limits<int>::max()) {
            out.values.emplace(key, int(e["value"].get<std::int64_t>()));
        } else if (auto f =
                       type == "float" && e.contains("value") ? floatFromJson(e["value"]) : std::nullopt) {
            out.values.emplace(key, *f);
        } else {
            out.skipped.push_back("a bad entry for key " + key);
        }
    }
    return out;
}

}  // namespace

namespace Prefs {
PrefsStore& store() {
    return Engine::current().service<PrefsStore>();
}
bool hasKey(std::string_view key) {
    return store().hasKey(key);
}
std::string getString(std::string_view key, std::string_view def) {
    return store().getString(key, def);
}
int getInt(std::string_view key, int def) {
    return store().getInt(key, def);
}
float getFloat(std::string_view key, float def) {
    return store().getFloat(key, def);
}
void setString(std::string_view key, std::string_view value) {
    store().setString(key, value);
}
void setInt(std::string_view key, int value) {
    store().setInt(key, value);
}
void setFloat(std::string_view key, float value) {
    store().setFloat(key, value);
}
void deleteKey(std::string_view key) {
    store().deleteKey(key);
}
void deleteAll() {
    store().deleteAll();
}
bool save() {
    return store().save();
}
}  // namespace Prefs

}  // namespace engine
