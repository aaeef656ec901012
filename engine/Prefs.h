#pragma once
// The preferences store: typed text, int and float values by key, kept as "prefs.json" in the
// persistent data folder. It is read when first used in an engine and written on save() and
// at engine shutdown, through a temporary file and a rename. A file that cannot be read is
// logged, kept as "prefs.json.corrupt" and treated as empty.
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

#include "engine/Engine.h"

namespace engine {

class PrefsStore : public Service {
  public:
    static constexpr std::string_view kFileName = "prefs.json";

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

    std::filesystem::path filePath() const;
    void shutdown() override;

  private:
    using Value = std::variant<std::string, int, float>;
    void load();
    void set(std::string_view key, Value v);

    std::map<std::string, Value, std::less<>> values_;
    bool dirty_ = false;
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
