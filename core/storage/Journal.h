#pragma once
// The append-only, signed command log behind the key-value storage, and its replay.
//
// File: "K" "V" int16 version 1, then records back to back:
//   '&' varint(field count) fields... '@' salt[8] '#' HMAC-SHA1[20] '\n'
// A field is '$' varint(n) UTF-8[n] (text) or '%' varint(n) type-code payload (other values).
// The signature covers the record from '&' to the last salt byte followed by the record's
// running number (int32, little-endian, not stored), so a record only verifies in its place.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/storage/Crypto.h"
#include "core/storage/Value.h"
#include "engine/FileSystem.h"

namespace Tavlin::Core::Storage {

// The storage reads and writes through the engine's file seam.
using engine::IFileSystem;
using engine::IoResult;
using engine::IReadFile;
using engine::IWriteFile;
using engine::JoinPath;
using engine::ParentFolder;
using engine::RealFileSystem;
using engine::WriteMode;

class Journal;
class KeyValueStorageCollection;

inline constexpr uint8_t RecordMarker = 0x26;     // '&'
inline constexpr uint8_t SaltMarker = 0x40;       // '@'
inline constexpr uint8_t SignatureMarker = 0x23;  // '#'
inline constexpr uint8_t EndMarker = 0x0A;        // '\n'
inline constexpr size_t SaltSize = 8;
// Bounds of one record, kept by the writer and checked by the reader before anything is
// allocated: a record past them is damage.
inline constexpr int32_t MaxRecordFields = 262144;
inline constexpr size_t MaxRecordBytes = size_t{16} << 20;

// One verified record, as replay sees it.
struct Command {
    struct Single {
        static constexpr std::string_view Set = "SSET";
    };
    struct List {
        static constexpr std::string_view BulkSet = "LBLK";
        static constexpr std::string_view Add = "LADD";
        static constexpr std::string_view Insert = "LINS";
        static constexpr std::string_view Remove = "LREM";
        static constexpr std::string_view RemoveAt = "LRAT";
        static constexpr std::string_view Clear = "LCLR";
    };
    struct Dictionary {
        static constexpr std::string_view BulkSet = "DBLK";
        static constexpr std::string_view Add = "DADD";
        static constexpr std::string_view Remove = "DREM";
        static constexpr std::string_view Clear = "DCLR";
    };
    struct Generic {
        static constexpr std::string_view Remove = "REM";
        static constexpr std::string_view Clear = "CLR";
    };

    std::string Name;
    std::string Key;
    std::vector<Value> Arguments;

    // Registers the replay handler of every command name in the journal.
    static void SetupCommand(Journal& journal);
};

enum class AppendResult { Appended, NotJournaled, CannotEncode, IoFailed };

enum class ReplayEnd {
    NoFile,      // nothing to replay
    EndOfFile,   // every byte was read
    CutOff,      // the last record ends with the file
    Stopped,     // a record was damaged, did not verify or could not be applied; later ones are ignored
    BadHeader,   // not "K" "V" and a version
    BadVersion,  // a version other than 1
    Unreadable,  // the file could not be opened or read
};

struct ReplayReport {
    ReplayEnd end = ReplayEnd::NoFile;
    int version = -1;
    uint64_t fileSize = 0;
    uint64_t recordsVerified = 0;
    uint64_t unknownCommands = 0;
    uint64_t bytesSkipped = 0;
    uint64_t stopOffset = 0;  // start of the record that ended the replay
    std::string reason;

    // Every byte of the file was accounted for by verified records or skipped junk.
    bool ReadToEnd() const { return end == ReplayEnd::NoFile || end == ReplayEnd::EndOfFile; }
    // "end of file", or why replay ended.
    std::string Describe() const;
};

// Reads a file in 256 KiB chunks and keeps every byte delivered since the last ResetHash for
// signing. Those bytes are copied only when a chunk boundary falls among them.
class HashedBufferedStream {
  public:
    static constexpr size_t ChunkSize = 262144;

    HashedBufferedStream(IReadFile& file, std::vector<uint8_t>& hashBuffer);

    bool ReadByte(uint8_t& b) {
        if (m_pos == m_length && !LoadChunk()) return false;
        b = m_chunk[m_pos++];
        return true;
    }
    // Returns the bytes delivered; fewer than count only at the end of the file.
    size_t Read(uint8_t* out, size_t count);
    // Delivers count bytes in place when the current chunk holds them all; none otherwise (nothing
    // is delivered then).
    const uint8_t* Contiguous(size_t count) {
        if (m_length - m_pos < count) return nullptr;
        const uint8_t* p = m_chunk.get() + m_pos;
        m_pos += count;
        return p;
    }
    // Moves past count bytes (at most to the end), delivering them.
    void Skip(uint64_t count);
    // The undelivered bytes of the current chunk (none at its end), for reading in place.
    std::span<const uint8_t> Ahead() const { return {m_chunk.get() + m_pos, m_length - m_pos}; }
    // Delivers count bytes of Ahead().
    void Advance(size_t count) { m_pos += count; }
    void ResetHash() {
        m_hash.clear();
        m_mark = m_pos;
    }
    // Every byte delivered since the last ResetHash; valid until the next read.
    std::span<const uint8_t> HashedBytes();
    uint64_t Position() const { return m_chunkStart + m_pos; }
    uint64_t Length() const { return m_fileLength; }
    uint64_t Remaining() const { return Position() >= m_fileLength ? 0 : m_fileLength - Position(); }
    // No byte left unread.
    bool AtEnd() { return m_pos == m_length && !LoadChunk(); }
    const IoResult& Error() const { return m_error; }

  private:
    bool LoadChunk();

    IReadFile& m_file;
    std::vector<uint8_t>& m_hash;  // delivered bytes of earlier chunks
    std::unique_ptr<uint8_t[]> m_chunk;
    size_t m_pos = 0;
    size_t m_mark = 0;  // where the signed bytes start in the current chunk
    size_t m_length = 0;
    uint64_t m_chunkStart = 0;
    uint64_t m_fileLength = 0;
    bool m_exhausted = false;
    IoResult m_error;
};

struct JournalServices {
    IFileSystem* fileSystem = nullptr;
    IRandomSource* random = nullptr;
    const ITimeZone* timeZone = nullptr;
};

class Journal {
  public:
    static constexpr int16_t Version = 1;
    static constexpr size_t OutputBufferSize = 65536;

    // Throws (any std::exception) when the command cannot be applied; replay stops there. The
    // handler may move the command's parts out.
    using CommandHandler = void (*)(KeyValueStorageCollection& target, Command& command);

    class IAccessor {
      public:
        virtual ~IAccessor() = default;
        virtual AppendResult AddCommand(std::string_view command, std::string_view key,
                                        std::span<const Value> values) = 0;
    };

    // While a reader is open, changes are not journaled (replay calls the storage's operations).
    class Reader final : public IAccessor {
      public:
        explicit Reader(Journal& journal) : m_journal(journal) {}
        ~Reader() override;
        AppendResult AddCommand(std::string_view, std::string_view, std::span<const Value>) override {
            return AppendResult::NotJournaled;
        }
        // Replays the whole file into target; never fails towards the caller.
        ReplayReport ExecuteCommands(KeyValueStorageCollection& target);

      private:
        Journal& m_journal;
    };

    class Writer final : public IAccessor {
      public:
        explicit Writer(Journal& journal) : m_journal(journal) {}
        // Without Dispose: an appending writer is closed; a rewrite is abandoned and the old file kept.
        ~Writer() override;
        AppendResult AddCommand(std::string_view command, std::string_view key,
                                std::span<const Value> values) override;
        // Flushes and closes; a rewrite is then synced and renamed over the journal file.
        IoResult Dispose();

      private:
        Journal& m_journal;
    };

    Journal(std::string filePath, std::vector<uint8_t> key, JournalServices services);
    ~Journal();
    Journal(const Journal&) = delete;
    Journal& operator=(const Journal&) = delete;

    // None when an accessor is already open.
    std::unique_ptr<Reader> OpenRead();
    // None when an accessor is open or the file cannot be opened (the reason in *result).
    // create: a new file with the header, numbering from 0, written beside the journal as
    // TempPath() and renamed over it on Dispose (an abandoned rewrite restores the numbering).
    // Otherwise the journal is opened for appending and the numbering goes on from the last
    // record written or replayed.
    std::unique_ptr<Writer> OpenWrite(bool create, IoResult* result = nullptr);
    // Writes buffered records and syncs them to the device; does nothing without a writer.
    IoResult Flush();
    // Flush, then close the writer (a rewrite is renamed into place).
    IoResult Close();
    // Through the open accessor; does nothing (NotJournaled) with a reader or none open.
    AppendResult AddCommand(std::string_view command, std::string_view key, std::span<const Value> values);

    static bool ValidateHashes(std::span<const uint8_t> hash, std::span<const uint8_t> otherHash);

    const std::string& FilePath() const { return m_filePath; }
    std::string TempPath() const { return m_filePath + ".tmp"; }
    int32_t CommandNumber() const { return m_commandNumber; }
    bool IsWriterOpen() const { return m_file != nullptr; }
    const JournalServices& Services() const { return m_services; }

    std::unordered_map<std::string, CommandHandler> CommandHandlers;

  private:
    // Through an open Reader only, so that replayed changes are not journaled again.
    ReplayReport ExecuteCommands(KeyValueStorageCollection& target);
    AppendResult AppendRecord(std::string_view command, std::string_view key, std::span<const Value> values);
    bool NextSalt(uint8_t* out);
    IoResult WriteOut();
    IoResult Fail(IoResult failure);
    void Abandon();

    std::string m_filePath;
    std::vector<uint8_t> m_key;
    JournalServices m_services;
    std::unique_ptr<IHmacSha1> m_hmac;
    IAccessor* m_mode = nullptr;
    std::unique_ptr<IWriteFile> m_file;
    bool m_creating = false;
    bool m_unsynced = false;
    IoResult m_writerFailure;
    std::vector<uint8_t> m_buffer;  // one record
    std::vector<uint8_t> m_output;  // records not yet written to the file
    std::vector<uint8_t> m_saltPool;
    size_t m_saltPos = 0;
    int32_t m_commandNumber = 0;
    int32_t m_numberBeforeRewrite = 0;
};

}  // namespace Tavlin::Core::Storage
