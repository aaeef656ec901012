#include "engine/Prefs.h"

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
    json entries = json::object();
    for (const auto& [key, v] : values_) {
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
    json doc = {{"version", 1}, {"values", std::move(entries)}};
    // Keys are the game's own constants; one that is not UTF-8 gets replacement characters.
    std::string text = doc.dump(1, '\t', false, json::error_handler_t::replace);
    // The file already holds this very text: nothing to write, and nothing to wait for.
    if (fileHoldsLastGood_ && text == lastGood_) {
        lastSaveError_.clear();
        dirty_ = false;
        return true;
    }
    IFileSystem& fs = eng.fileSystem();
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
        lastSaveError_ = "cannot write " + path + ": " + r.message;
        ++failedSaves_;
        fileHoldsLastGood_ = fileSavedHere_ = false;  // the file may hold either text now
        Log::error("Prefs: " + lastSaveError_);
        return false;
    }
    lastGood_ = std::move(text);
    fileHoldsLastGood_ = fileSavedHere_ = true;
    lastSaveError_.clear();
    dirty_ = false;
    return true;
}

void PrefsStore::shutdown() {
    if (dirty_ && loadError_.empty() && !Engine::current().config().readOnlyData) save();
}

namespace {

struct Parsed {
    std::map<std::string, std::variant<std::string, int, float>, std::less<>> values;
    std::string fatal;                 // why the text is no preferences document at all
    std::vector<std::string> skipped;  // entries that were left out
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
    if (!fs.Exists(path)) return;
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
        if (main.skipped.empty()) {
            lastGood_ = *text;
            fileHoldsLastGood_ = true;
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
    dirty_ = true;
    const std::string lastPath = path + std::string(kLastGoodSuffix);
    IoResult r;
    const auto last = fs.Exists(lastPath) ? readBounded(fs, lastPath, r) : std::nullopt;
    Parsed previous = last ? parsePrefs(*last) : Parsed{{}, "absent", {}};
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
