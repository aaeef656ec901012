#pragma once
// The process-wide typed key-value store that survives restarts. Changes go to a signed journal
// ("Shared.storage"); the first use replays it, and every start and every application pause
// rewrites it compactly (written beside it, synced, renamed into place).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/storage/Crypto.h"
#include "core/storage/Journal.h"
#include "core/storage/KeyValue.h"
#include "core/storage/Value.h"

namespace Tavlin::Core::Storage {

inline constexpr const char* JournalFileName = "Shared.storage";

// The platform's storage folders (on Android the Java bridge asks the plug-in).
class IStorageFolders {
  public:
    struct Answer {
        bool ok = true;
        std::string path;   // may be empty: the platform has no such folder
        std::string error;  // when !ok
    };
    virtual ~IStorageFolders() = default;
    virtual Answer GetExternalStoragePath() = 0;
    virtual Answer GetInternalStoragePath() = 0;
};

// Picks the journal file: the internal folder's, or the external folder's when only there a file
// exists; defaultPath when the platform has no answer. Logs what it finds.
std::string ChooseJournalPath(IStorageFolders* folders, IFileSystem& fileSystem,
                              const std::string& defaultPath);

// Subscribes a handler to the application's pause signal; returns the unsubscribe call.
using PauseSubscriber = std::function<std::function<void()>(std::function<void(bool paused)>)>;

struct KeyValueStorageConfig {
    // The signing key of the journal. One fixed value for every build that must read existing
    // files. It detects corruption and casual edits; it is no security boundary.
    static std::vector<uint8_t> DefaultSigningKey();

    std::string persistentDataPath;  // the application's persistent data folder
    std::vector<uint8_t> signingKey = DefaultSigningKey();
    std::shared_ptr<IFileSystem> fileSystem;          // none: the real file system
    std::shared_ptr<IStorageFolders> storageFolders;  // none: the persistent data folder is used
    std::shared_ptr<IRandomSource> random;            // none: the crypto library's generator
    std::shared_ptr<const ITimeZone> timeZone;        // none: the system's time zone
    PauseSubscriber subscribeToPause;                 // none: the owner calls OnApplicationPaused
    // Inspection: the journal is replayed and never written; changes stay in memory.
    bool readOnly = false;
};

// Raised at the start of every flush; subscribing and unsubscribing are thread-safe.
class BeforeFlushedEvent {
  public:
    using BeforeFlushDelegate = std::function<void()>;
    uint64_t Subscribe(BeforeFlushDelegate handler);
    void Unsubscribe(uint64_t token);
    bool HasSubscribers() const;
    // Calls a snapshot of the subscribers, in subscription order.
    void Raise() const;

  private:
    mutable std::mutex m_mutex;
    uint64_t m_next = 1;
    std::vector<std::pair<uint64_t, BeforeFlushDelegate>> m_handlers;
};

class KeyValueStorage {
  public:
    // ---- The process-wide instance. Each static operation creates it on first use: the folder is
    // chosen, the journal replayed and rewritten, and the journal opened for appending.

    // The configuration of the next instance to be created.
    static void Configure(KeyValueStorageConfig config);
    static KeyValueStorage& Instance();
    static bool HasInstance() { return s_instance != nullptr; }

    // Replaces any entry of the key; none when the value cannot be journaled.
    static std::shared_ptr<SingleValue> SetValue(const std::string& key, const Value& value);
    // The key's single value; defaultValue when absent or a list or dictionary.
    static Value GetValue(std::string_view key, const Value& defaultValue);
    // True when the key holds a single value: then value is its scalar if that is a T, else T's
    // default. Text is stricter: a number is never read as an empty text, so a key holding
    // another kind answers false. False, with T's default, otherwise.
    template <class T>
    static bool TryGetValue(std::string_view key, T& value) {
        auto entry = Instance().m_collection.TryGetKeyValue<SingleValue>(key);
        std::optional<T> scalar;
        if (entry) scalar = entry->Get().ToType<T>();
        value = scalar.value_or(T{});
        if constexpr (std::is_same_v<T, std::string>) return scalar.has_value();
        return entry != nullptr;
    }
    template <class E>
    static bool TryGetKeyValue(std::string_view key, std::shared_ptr<E>& entry) {
        entry = Instance().m_collection.TryGetKeyValue<E>(key);
        return entry != nullptr;
    }
    static std::shared_ptr<ListValue> SetList(const std::string& key, std::span<const Value> values);
    // Names and values alternating (journaled unchanged).
    static std::shared_ptr<DictionaryValue> SetDictionary(const std::string& key,
                                                          std::span<const Value> namesAndValues);
    static std::shared_ptr<DictionaryValue> SetDictionary(
        const std::string& key, std::span<const std::pair<std::string, Value>> items);
    template <class T>
    static std::shared_ptr<DictionaryValue> SetDictionary(const std::string& key,
                                                          const std::map<std::string, T>& items) {
        std::vector<std::pair<std::string, Value>> pairs;
        for (const auto& [name, item] : items) {
            if constexpr (std::is_same_v<T, Value>)
                pairs.emplace_back(name, item);
            else
                pairs.emplace_back(name, Value::Create(item));
        }
        return SetDictionary(key, std::span<const std::pair<std::string, Value>>(pairs));
    }
    static bool Contains(std::string_view key);
    static void Remove(std::string_view key);
    static void Clear();
    // Raises OnBeforeFlushed, then writes the journal's buffered records to the device. False when
    // they could not be written or changes are not being journaled (the journal is then closed
    // until the next pause rewrites it).
    static bool Flush();
    // Flush when the process-wide storage exists and keeps a journal; true otherwise.
    static bool FlushIfOpen();
    static const KeyValueStorageCollection& GetKeySpace();
    // Why changes last failed to reach the journal file (a failed write, sync or rewrite that
    // left nothing appending); empty when none did since the storage was configured or the last
    // rewrite put the whole key space on disk.
    static const std::string& WriteFailure() { return s_writeFailure; }

    inline static BeforeFlushedEvent OnBeforeFlushed;

    // ---- Instance operations.

    explicit KeyValueStorage(KeyValueStorageConfig config);
    ~KeyValueStorage();
    KeyValueStorage(const KeyValueStorage&) = delete;
    KeyValueStorage& operator=(const KeyValueStorage&) = delete;

    bool RemoveKey(std::string_view key);
    bool Remove(KeyValue& entry);
    // Unsubscribes from the pause signal, closes the journal and, for the process-wide instance,
    // ends it: the next use creates a new storage that replays the file again.
    void Dispose();
    // On pause: flush, close, rewrite the journal and reopen it for appending. False when a step
    // failed (the key space stays in memory; the next pause tries again). When only the rewrite
    // failed and the old file is whole, changes go on being appended to it.
    bool OnApplicationPaused(bool paused);
    // Replays the journal, rewrites it and opens it for appending (the old file when the rewrite
    // fails and it was read to its end).
    void Initialise();
    // Rewrites the journal as one record per key (not while it is open for appending); false when
    // the old file was kept.
    bool Compact();
    void MediateFilePathForAndroidPermissions();
    // False without a persistent data folder: the storage then keeps its keys in memory only.
    bool HasFolder() const;

    const std::string& JournalPath() const { return m_journalPath; }
    const KeyValueStorageCollection& Collection() const { return m_collection; }
    // How the last replay ended.
    const ReplayReport& LastReplay() const { return m_lastReplay; }
    // Whether changes currently reach the journal file.
    bool IsJournaling() const { return m_journalWriter != nullptr && m_journal->IsWriterOpen(); }

  private:
    void SetJournalPath(std::string path);
    bool OpenForAppending();
    // Compact, then open for appending; when the rewrite fails, appends to the old file if whole.
    // True only when the rewrite succeeded.
    bool RewriteJournal();
    void KeepDamagedFile();
    void NoteWriteFailure(const std::string& why);

    inline static std::unique_ptr<KeyValueStorage> s_instance;
    inline static KeyValueStorageConfig s_config;
    inline static std::string s_writeFailure;

    KeyValueStorageConfig m_config;
    std::string m_journalPath;
    std::unique_ptr<Journal> m_journal;
    std::unique_ptr<Journal::Writer> m_journalWriter;
    KeyValueStorageCollection m_collection;
    std::function<void()> m_unsubscribePause;
    ReplayReport m_lastReplay;
    bool m_fileAppendable = false;  // the file ends after its last verified record
    std::string m_lastError;        // why the last rewrite or open failed
};

}  // namespace Tavlin::Core::Storage
