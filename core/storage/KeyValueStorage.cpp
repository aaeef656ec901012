/*
 * Keeps a key space in memory and mirrors its changes to a journal file, from which the next start
 * rebuilds it. The static operations go through one lazily created instance, whose creation
 * settles the file path, replays the file into the collection, rewrites it from memory and opens a
 * writer for appending. That order matters: the path cannot change while a writer is open, and the
 * rewrite must follow the replay. A pause repeats the closing, rewriting and reopening. The shared
 * state is the instance, the configuration for the next one and the last write failure; the latter
 * two outlive a disposed instance.
 */
#include "core/storage/KeyValueStorage.h"

#include <cassert>
#include <cstdlib>

#include "engine/Log.h"

namespace Tavlin::Core::Storage {
namespace {

void LogInfo(const std::string& text) {
    engine::Log::info(text);
}
void LogWarning(const std::string& text) {
    engine::Log::warning(text);
}
void LogError(const std::string& text) {
    engine::Log::error(text);
}

const char* TrueFalse(bool b) {
    return b ? "True" : "False";
}

// Copies chunk by chunk until a read yields no bytes, and returns the first failure it meets. A
// failure midway leaves a partial destination behind, because nothing here removes it.
IoResult CopyFile(IFileSystem& fs, const std::string& from, const std::string& to) {
    IoResult r;
    auto in = fs.OpenRead(from, r);
    if (!in) return r;
    auto out = fs.OpenWrite(to, WriteMode::Truncate, r);
    if (!out) return r;
    std::vector<uint8_t> chunk(HashedBufferedStream::ChunkSize);
    for (;;) {
        size_t got = 0;
        if (!(r = in->Read(chunk.data(), chunk.size(), got))) return r;
        if (got == 0) break;
        if (!(r = out->Write(chunk.data(), got))) return r;
    }
    // Sync comes before Close, so success is reported only after the data was pushed to the
    // device.
    if (!(r = out->Sync())) return r;
    return out->Close();
}

}  // namespace

std::vector<uint8_t> KeyValueStorageConfig::DefaultSigningKey() {
    return {0x6B, 0x3D, 0xA1, 0x58, 0x0E, 0xC7, 0x92, 0x4F, 0x21, 0xB6, 0x7A};
}

// ---- Folder choice

std::string ChooseJournalPath(IStorageFolders* folders, IFileSystem& fs, const std::string& defaultPath) {
    if (!folders) return defaultPath;
    IStorageFolders::Answer external = folders->GetExternalStoragePath();
    // The internal folder is asked for only after the external one answered. The placeholder
    // answer has ok set, so the test below fails on the external answer and its error is the one
    // logged.
    IStorageFolders::Answer internal =
        external.ok ? folders->GetInternalStoragePath() : IStorageFolders::Answer{};
    if (!external.ok || !internal.ok) {
        LogError("KVS cannot ask for the storage folders: " +
                 (external.ok ? internal.error : external.error));
        return defaultPath;
    }
    std::string externalPath, internalPath;
    bool externalFound = false, internalFound = false;
    // An empty path in a good answer means there is no such folder: nothing is probed and its
    // found flag stays false.
    if (!external.path.empty()) {
        externalPath = JoinPath(external.path, JournalFileName);
        externalFound = fs.Exists(externalPath);
        LogInfo("KVS External [" + externalPath + "] found: " + TrueFalse(externalFound));
    }
    if (!internal.path.empty()) {
        internalPath = JoinPath(internal.path, JournalFileName);
        internalFound = fs.Exists(internalPath);
        LogInfo("KVS Internal [" + internalPath + "] found: " + TrueFalse(internalFound));
    }
    std::string chosen;
    if (externalFound && internalFound) {
        LogInfo("KVS External and Internal found. Always prefer Internal.");
        chosen = internalPath;
    } else if (externalFound) {
        LogInfo("KVS external found. Continue using it.");
        chosen = externalPath;
    } else {
        LogInfo("KVS no save file found. Create one in internal.");
        chosen = internalPath;
    }
    // The choice is empty when there is no internal folder and the external one holds no file. The
    // default path then steps in, even though both answers were good.
    return chosen.empty() ? defaultPath : chosen;
}

// ---- BeforeFlushedEvent

uint64_t BeforeFlushedEvent::Subscribe(BeforeFlushDelegate handler) {
    std::lock_guard lock(m_mutex);
    // Tokens start at 1 and rise with each subscription, so an old token does not match a later
    // handler. Appending keeps the handlers in subscription order.
    uint64_t token = m_next++;
    m_handlers.emplace_back(token, std::move(handler));
    return token;
}

void BeforeFlushedEvent::Unsubscribe(uint64_t token) {
    std::lock_guard lock(m_mutex);
    // An unknown or already removed token matches nothing, so unsubscribing twice does no harm.
    std::erase_if(m_handlers, [&](const auto& h) { return h.first == token; });
}

bool BeforeFlushedEvent::HasSubscribers() const {
    std::lock_guard lock(m_mutex);
    return !m_handlers.empty();
}

void BeforeFlushedEvent::Raise() const {
    std::vector<std::pair<uint64_t, BeforeFlushDelegate>> snapshot;
    {
        std::lock_guard lock(m_mutex);
        // The copy lets the handlers run with the mutex released. A handler may therefore
        // subscribe or unsubscribe without deadlocking on this non-recursive mutex; such a change
        // shows from the next raise on, and a handler removed meanwhile can still get one last
        // call.
        snapshot = m_handlers;
    }
    for (const auto& [token, handler] : snapshot) handler();
}

// ---- The process-wide instance

void KeyValueStorage::Configure(KeyValueStorageConfig config) {
    // A configuration with a folder starts with no recorded failure; one without a folder leaves
    // the earlier message readable.
    if (!config.persistentDataPath.empty()) s_writeFailure.clear();
    if (s_instance) LogWarning("storage: configured while in use; the new settings apply after Dispose");
    s_config = std::move(config);
}

KeyValueStorage& KeyValueStorage::Instance() {
    if (!s_instance) {
        // The configuration is copied, not moved, so an instance created after Dispose starts with
        // the same settings.
        s_instance = std::make_unique<KeyValueStorage>(s_config);
        // Closed at exit before the crypto library cleans up (registered after it started).
        static const bool closeAtExit = std::atexit([] {
                                            // The handler is registered once per process, however
                                            // many instances follow, and finds none if the last
                                            // was already disposed.
                                            if (s_instance) s_instance->Dispose();
                                        }) == 0;
        (void)closeAtExit;
        // Replay may call back into the static operations: the instance is already in place.
        s_instance->MediateFilePathForAndroidPermissions();
        // Runs after the path is settled, because this call replays that file and leaves a writer
        // open on it.
        s_instance->Initialise();
    }
    return *s_instance;
}

std::shared_ptr<SingleValue> KeyValueStorage::SetValue(const std::string& key, const Value& value) {
    auto entry = Instance().m_collection.SetValue(key, value);
    if (!entry) LogError("storage: the value for " + key + " cannot be stored");
    return entry;
}

Value KeyValueStorage::GetValue(std::string_view key, const Value& defaultValue) {
    auto entry = Instance().m_collection.TryGetKeyValue<SingleValue>(key);
    return entry ? entry->Get() : defaultValue;
}

std::shared_ptr<ListValue> KeyValueStorage::SetList(const std::string& key, std::span<const Value> values) {
    auto entry = Instance().m_collection.SetList(key, values);
    if (!entry) LogError("storage: the list for " + key + " cannot be stored");
    return entry;
}

std::shared_ptr<DictionaryValue> KeyValueStorage::SetDictionary(const std::string& key,
                                                                std::span<const Value> namesAndValues) {
    auto entry = Instance().m_collection.SetDictionary(key, namesAndValues);
    if (!entry) LogError("storage: the dictionary for " + key + " cannot be stored");
    return entry;
}

std::shared_ptr<DictionaryValue> KeyValueStorage::SetDictionary(
    const std::string& key, std::span<const std::pair<std::string, Value>> items) {
    auto entry = Instance().m_collection.SetDictionary(key, items);
    if (!entry) LogError("storage: the dictionary for " + key + " cannot be stored");
    return entry;
}

bool KeyValueStorage::Contains(std::string_view key) {
    return Instance().m_collection.ContainsKey(key);
}

void KeyValueStorage::Remove(std::string_view key) {
    Instance().RemoveKey(key);
}

void KeyValueStorage::Clear() {
    Instance().m_collection.Clear();
}

bool KeyValueStorage::Flush() {
    KeyValueStorage& storage = Instance();
    // Handlers run before the journal is flushed, so the changes they make are part of this flush.
    if (OnBeforeFlushed.HasSubscribers()) OnBeforeFlushed.Raise();
    storage.m_collection.Flush();
    IoResult r = storage.m_journal->Flush();
    // A good flush result is not enough: without an open writer, changes are not reaching the
    // file. A storage without a folder thus returns false, but the folder test below keeps that
    // from being recorded as a write failure.
    if (r.ok && storage.IsJournaling()) return true;
    if (storage.HasFolder())
        storage.NoteWriteFailure(!r.ok                         ? r.message
                                 : storage.m_lastError.empty() ? "the journal is not open for changes"
                                                               : storage.m_lastError);
    return false;
}

bool KeyValueStorage::FlushIfOpen() {
    // Tests the pointer instead of calling Instance, so that asking for a flush never creates a
    // storage and replays a file.
    if (!s_instance || !s_instance->HasFolder() || s_instance->m_config.readOnly) return true;
    return Flush();
}

void KeyValueStorage::NoteWriteFailure(const std::string& why) {
    // Holds one message, the newest. It is static, so it can still be read after the instance that
    // failed is gone.
    s_writeFailure = m_journalPath + ": " + why;
}

const KeyValueStorageCollection& KeyValueStorage::GetKeySpace() {
    return Instance().m_collection;
}

// ---- Instance operations

KeyValueStorage::KeyValueStorage(KeyValueStorageConfig config) : m_config(std::move(config)) {
    // The missing services are filled in before the journal is built, because the journal is given
    // raw pointers to them.
    if (!m_config.fileSystem) m_config.fileSystem = engine::DefaultFileSystem();
    if (!m_config.random) m_config.random = SystemRandom();
    if (!m_config.timeZone) m_config.timeZone = std::make_shared<SystemTimeZone>();
    // A provisional path: MediateFilePathForAndroidPermissions may replace it before the first
    // replay.
    SetJournalPath(JoinPath(m_config.persistentDataPath, JournalFileName));
    m_collection.Initialise();
    // The callback captures this object, so both Dispose and the destructor unsubscribe it.
    if (m_config.subscribeToPause)
        m_unsubscribePause = m_config.subscribeToPause([this](bool paused) { OnApplicationPaused(paused); });
}

KeyValueStorage::~KeyValueStorage() {
    // After Dispose the callback and the writer are already null and these steps do nothing.
    // Otherwise the pause signal goes first, so that it cannot reopen a journal that is being
    // closed. A failed close is not reported here, as it is in Dispose.
    if (m_unsubscribePause) m_unsubscribePause();
    if (m_journalWriter) m_journalWriter->Dispose();
    m_journalWriter.reset();
    m_collection.Initialise();
}

void KeyValueStorage::SetJournalPath(std::string path) {
    // The writer is made by the current journal, which is destroyed below, so none may be open.
    assert(!m_journalWriter);
    m_journalPath = std::move(path);
    // These services stay owned by m_config, which is declared before m_journal and so is
    // destroyed after it.
    JournalServices services{m_config.fileSystem.get(), m_config.random.get(), m_config.timeZone.get()};
    m_journal = std::make_unique<Journal>(m_journalPath, m_config.signingKey, services);
    // The assignment above freed the previous journal, so the collection must be given the new one
    // at once.
    m_collection.SetJournal(m_journal.get());
}

bool KeyValueStorage::HasFolder() const {
    return !m_config.persistentDataPath.empty();
}

void KeyValueStorage::MediateFilePathForAndroidPermissions() {
    if (!HasFolder()) return;
    // The current path is passed as the default, so when the platform has no answer the result
    // equals it and the journal is not rebuilt.
    std::string chosen =
        ChooseJournalPath(m_config.storageFolders.get(), *m_config.fileSystem, m_journalPath);
    if (chosen != m_journalPath) SetJournalPath(chosen);
}

bool KeyValueStorage::RemoveKey(std::string_view key) {
    return m_collection.RemoveKey(key);
}

bool KeyValueStorage::Remove(KeyValue& entry) {
    return RemoveKey(entry.Key());
}

void KeyValueStorage::Dispose() {
    if (m_unsubscribePause) {
        m_unsubscribePause();
        // Cleared so that the destructor, which may run at the end of this call, does not
        // unsubscribe a second time.
        m_unsubscribePause = nullptr;
    }
    if (m_journalWriter) {
        if (IoResult r = m_journalWriter->Dispose(); !r) {
            LogError("storage: the last changes may not have reached " + m_journalPath + ": " + r.message);
            NoteWriteFailure(r.message);
        }
        m_journalWriter.reset();
    }
    // Ends this object when it is the process-wide instance; nothing may touch it afterwards.
    if (s_instance.get() == this) {
        // The move empties s_instance, and the end of this scope deletes the object.
        std::unique_ptr<KeyValueStorage> self = std::move(s_instance);
    }
}

void KeyValueStorage::Initialise() {
    if (!HasFolder()) {
        // Never the working directory: without a folder nothing is read or written.
        LogError("storage: no folder is configured; the key space is kept in memory only");
        return;
    }
    IFileSystem& fs = *m_config.fileSystem;
    const std::string tmp = m_journal->TempPath();
    // A leftover temporary file comes from a rewrite that never replaced the journal, so the
    // journal itself is still the one to replay. Read-only mode leaves both untouched.
    if (!m_config.readOnly && fs.Exists(tmp)) {
        LogInfo("storage: removing the unfinished rewrite " + tmp);
        fs.Remove(tmp);
    }
    {
        // The block ends the reader before the file is copied or replaced below.
        auto reader = m_journal->OpenRead();
        assert(reader);
        m_lastReplay = reader->ExecuteCommands(m_collection);
    }
    // Read-only mode stops with the keys loaded and no writer, so IsJournaling stays false.
    if (m_config.readOnly) return;
    // An empty file has nothing to lose and draws no warning.
    if (!m_lastReplay.ReadToEnd() && m_lastReplay.fileSize > 0) {
        LogWarning("storage: replay of " + m_journalPath + " ended early (" + m_lastReplay.Describe() +
                   "); kept " + std::to_string(m_collection.Count()) + " keys from " +
                   std::to_string(m_lastReplay.recordsVerified) + " records");
        // The copy must be made before RewriteJournal replaces the file. A replay that ended as
        // CutOff is warned about but not copied.
        if (m_lastReplay.end != ReplayEnd::CutOff) KeepDamagedFile();
    }
    // Only a file that ends after its last verified record takes further records.
    m_fileAppendable = m_lastReplay.end == ReplayEnd::EndOfFile;
    RewriteJournal();
}

bool KeyValueStorage::RewriteJournal() {
    if (Compact()) {
        // The file now holds just the records written from memory, so it can take more, however
        // the earlier replay ended.
        m_fileAppendable = true;
        if (!OpenForAppending()) {
            NoteWriteFailure("changes are not journaled (" + m_lastError + ")");
            return false;
        }
        // The whole key space is on disk again.
        s_writeFailure.clear();
        return true;
    }
    // The old file is whole: changes go on being appended to it until a pause rewrites it.
    if (m_fileAppendable && OpenForAppending())
        LogWarning("storage: appending to " + m_journalPath +
                   " as it is; the rewrite is tried again at the next pause");
    else
        NoteWriteFailure("changes are not journaled (" + m_lastError + ")");
    return false;
}

void KeyValueStorage::KeepDamagedFile() {
    // The rewrite drops what could not be replayed; a copy keeps it for inspection.
    const std::string copy = m_journalPath + ".bad";
    // The copy is opened with Truncate, so it replaces an earlier one. A failed copy is logged and
    // does not stop the rewrite.
    IoResult r = CopyFile(*m_config.fileSystem, m_journalPath, copy);
    if (r)
        LogWarning("storage: kept the damaged journal as " + copy);
    else
        LogError("storage: cannot keep the damaged journal: " + r.message);
}

// Writes the collection through a rewriting writer, so the result depends on memory and not on the
// old file: a key set ten times becomes one record with its last value. Each failure returns
// before the old file is replaced and leaves the reason in m_lastError for RewriteJournal and
// Flush to report.
bool KeyValueStorage::Compact() {
    IoResult r;
    auto writer = m_journal->OpenWrite(true, &r);
    if (!writer) {
        m_lastError = r.message;
        LogError("storage: cannot rewrite " + m_journalPath + ": " + r.message);
        return false;
    }
    std::vector<Value> pairs;
    for (const auto& [key, entry] : m_collection) {
        AppendResult appended = AppendResult::Appended;
        switch (entry->GetKind()) {
            case KeyValue::Kind::Single: {
                const Value& value = static_cast<const SingleValue&>(*entry).Get();
                // AddCommand takes a span of values, so the single value goes in as a span of
                // length one.
                appended = writer->AddCommand(Command::Single::Set, key, std::span(&value, 1));
                break;
            }
            case KeyValue::Kind::List:
                appended = writer->AddCommand(Command::List::BulkSet, key,
                                              static_cast<const ListValue&>(*entry).Values());
                break;
            case KeyValue::Kind::Dictionary:
                // The buffer is reused between dictionaries and must be emptied first. It is
                // filled with names and values alternating: a=1, b=2 becomes a, 1, b, 2.
                pairs.clear();
                for (const auto& [name, value] : static_cast<const DictionaryValue&>(*entry)) {
                    pairs.emplace_back(name);
                    pairs.push_back(value);
                }
                appended = writer->AddCommand(Command::Dictionary::BulkSet, key, pairs);
                break;
        }
        // One refused record ends the rewrite, since replacing the journal with an incomplete file
        // would lose keys.
        if (appended != AppendResult::Appended) {
            m_lastError = "a record could not be written";
            LogError("storage: the rewrite of " + m_journalPath + " failed; the old file is kept");
            return false;  // the writer abandons the unfinished file
        }
    }
    // The records count as written only once Dispose succeeds, so its result decides the rewrite.
    r = writer->Dispose();
    if (!r) {
        m_lastError = r.message;
        LogError("storage: the rewrite of " + m_journalPath + " failed; the old file is kept");
        return false;
    }
    return true;
}

bool KeyValueStorage::OpenForAppending() {
    IoResult r;
    m_journalWriter = m_journal->OpenWrite(false, &r);
    if (!m_journalWriter) m_lastError = r.message;
    if (!m_journalWriter) LogError("storage: cannot open " + m_journalPath + " for appending: " + r.message);
    return m_journalWriter != nullptr;
}

bool KeyValueStorage::OnApplicationPaused(bool paused) {
    // A resume signal or read-only mode has nothing to write and counts as success.
    if (!paused || m_config.readOnly) return true;
    if (!HasFolder()) return false;
    // Handlers run while the writer is still open, so their changes reach both the old file and
    // the rewrite.
    if (OnBeforeFlushed.HasSubscribers()) OnBeforeFlushed.Raise();
    m_collection.Flush();
    bool written = true;
    if (m_journalWriter) {
        const IoResult disposed = m_journalWriter->Dispose();  // flushes, syncs and closes
        written = disposed.ok;
        if (!written) NoteWriteFailure(disposed.message);
        // The writer must be gone before the rewrite, which may not run while the journal is open
        // for appending.
        m_journalWriter.reset();
    }
    // A file whose last write failed may end inside a record; the rewrite repairs it.
    if (!written) m_fileAppendable = false;
    // The rewrite takes its data from memory, so it can succeed after a failed close; it then also
    // clears the failure noted above.
    return RewriteJournal();
}

}  // namespace Tavlin::Core::Storage
