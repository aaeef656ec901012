#pragma once
// The preferences store: typed text, int and float values by key, kept as "prefs.json" in the
// persistent data folder with "prefs.json.log" beside it, the changes since the file was written.
// It is read when first used in an engine and saved on save() and at engine shutdown through the
// engine's file system. A save appends what changed to the log (a text value as the spans that
// changed), each record framed with its length and checksum, then syncs it; the saves made during
// one frame are synced together at the end of that frame. A record cut by a crash is left out, so
// a crash at any byte leaves the new or the previous values. The log names the file it belongs to
// (an id written in both); at the first save after the store is read, and when the log passes
// kCompactLogBytes (or four times the file), the values are written whole instead: a temporary file, synced
// and renamed over the old one, then the folder synced, and the log starts again. A save that changes nothing
// writes nothing. Before each replace the last good text is kept beside it as "prefs.json.last" (synced with
// the new text, one folder sync for both renames; a second name for the file when this store
// wrote it, so the text is not written again). A damaged file is kept as "prefs.json.corrupt"; a single
// bad entry is skipped, a file that does not parse gives way to the last good copy, or else to an empty
// store. A file that cannot be read, or one above kMaxFileBytes, is no damaged file: the store
// then starts empty, keeps it untouched and writes nothing (loadError() says why).
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/Engine.h"
#include "engine/FileSystem.h"

namespace engine {

class PrefsStore : public Service {
  public:
    static constexpr std::string_view kFileName = "prefs.json";
    static constexpr std::string_view kLastGoodSuffix = ".last";
    // A larger file is refused at load, as no save of this game comes near it.
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{8} << 20;
    static constexpr std::string_view kLogSuffix = ".log";
    static constexpr std::uint64_t kCompactLogBytes = std::uint64_t{64} << 10;

    PrefsStore();

    bool hasKey(std::string_view key) const { return values_.find(key) != values_.end(); }
    // A key holding another type reads as the default.
    std::string getString(std::string_view key, std::string_view def = {}) const;
    int getInt(std::string_view key, int def = 0) const;
    float getFloat(std::string_view key, float def = 0.0f) const;
    void setString(std::string_view key, std::string_view value);
    void setInt(std::string_view key, int value);
    void setFloat(std::string_view key, float value);
    void deleteKey(std::string_view key);
    void deleteAll();
    // False (and a log line) when the file could not be written.
    bool save();
    // Changes not yet written (the next save or the shutdown writes them).
    bool hasUnsavedChanges() const { return dirty_; }
    // Why the last save failed; empty after a save that worked.
    const std::string& lastSaveError() const { return lastSaveError_; }
    // Saves that failed since the store was read.
    int failedSaves() const { return failedSaves_; }
    // What was wrong with the file when it was read (skipped entries, a replaced file).
    const std::vector<std::string>& damage() const { return damage_; }
    // Why the file could not be read at all; empty when it was read (or absent).
    const std::string& loadError() const { return loadError_; }
    // The file read whole but what it holds is damaged within (a value the game cannot use):
    // its values give way to the last good copy's when that reads whole (true), and the file's
    // text is never kept as a good copy. Either way the damage is noted and the next save
    // rewrites the file.
    bool restoreLastGood(const std::string& why);

    std::filesystem::path filePath() const;
    void endOfFrame() override;
    void shutdown() override;

  private:
    using Value = std::variant<std::string, int, float>;
    void load();
    void keepDamagedCopy(const std::string& path);
    void set(std::string_view key, Value v);
    bool writeWhole(std::string& why);
    bool appendChanges(const std::string& record, std::string& why);
    void syncLog();
    void loadLog(bool apply, std::optional<std::uint64_t> fileId);
    void failed(const std::string& why);

    // What the log on disk allows next: appending, a new log for the file, or a whole write.
    enum class LogState { Append, Restart, WriteWhole };

    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
    std::string lastGood_;      // the text on disk known to be whole, written beside it before a replace
    std::string lastGoodCopy_;  // what the copy beside it holds, when known
    bool fileHoldsLastGood_ = false;  // the file is known to hold lastGood_ (read whole, or saved)
    bool fileSavedHere_ = false;      // and this store wrote and synced it
    std::string lastSaveError_;
    int failedSaves_ = 0;
    std::vector<std::string> damage_;
    std::string loadError_;
    bool damagedCopyKept_ = false;
    std::map<std::string, Value, std::less<>> onDisk_;  // what the file and its log hold
    bool diskKnown_ = false;
    LogState logState_ = LogState::WriteWhole;
    std::uint64_t fileId_ = 0;  // the id of the file on disk, which its log names
    std::uint64_t lastId_ = 0;  // the highest id seen, so a new file's id is new
    std::uint64_t logBytes_ = 0;
    std::unique_ptr<IWriteFile> log_;
    bool syncPending_ = false;
    bool wroteWhole_ = false;  // by this store, since it was read
};

// Engine-style facade over the current engine's store.
namespace Prefs {
PrefsStore& store();
bool hasKey(std::string_view key);
std::string getString(std::string_view key, std::string_view def = {});
int getInt(std::string_view key, int def = 0);
float getFloat(std::string_view key, float def = 0.0f);
void setString(std::string_view key, std::string_view value);
void setInt(std::string_view key, int value);
void setFloat(std::string_view key, float value);
void deleteKey(std::string_view key);
void deleteAll();
bool save();
}  // namespace Prefs

}  // namespace engine
