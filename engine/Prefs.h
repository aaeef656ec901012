#pragma once
// The preferences store: typed text, int and float values by key, kept as "prefs.json" in the
// persistent data folder. It is read when first used in an engine and written on save() and at
// engine shutdown through the engine's file system: a temporary file, synced and renamed over the
// old one, then the folder synced; a save of the text the file already holds writes nothing.
// Before each replace the last good text is kept beside it as "prefs.json.last" (synced with
// the new text, one folder sync for both renames; a second name for the file when this store
// wrote it, so the text is not written again). A damaged file is kept as "prefs.json.corrupt"; a single
// bad entry is skipped, a file that does not parse gives way to the last good copy, or else to an empty
// store.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/Engine.h"

namespace engine {

class PrefsStore : public Service {
  public:
    static constexpr std::string_view kFileName = "prefs.json";
    static constexpr std::string_view kLastGoodSuffix = ".last";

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
    // Why the last save failed; empty after a save that worked.
    const std::string& lastSaveError() const { return lastSaveError_; }
    // Saves that failed since the store was read.
    int failedSaves() const { return failedSaves_; }
    // What was wrong with the file when it was read (skipped entries, a replaced file).
    const std::vector<std::string>& damage() const { return damage_; }

    std::filesystem::path filePath() const;
    void shutdown() override;

  private:
    using Value = std::variant<std::string, int, float>;
    void load();
    void keepDamagedCopy(const std::string& path);
    void set(std::string_view key, Value v);

    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
    std::string lastGood_;      // the text on disk known to be whole, written beside it before a replace
    std::string lastGoodCopy_;  // what the copy beside it holds, when known
    bool fileHoldsLastGood_ = false;  // the file is known to hold lastGood_ (read whole, or saved)
    bool fileSavedHere_ = false;      // and this store wrote and synced it
    std::string lastSaveError_;
    int failedSaves_ = 0;
    std::vector<std::string> damage_;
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
