/*
 * Keeps a log of key-value commands as signed records and replays it into a storage collection.
 * Each signature covers the record's bytes and its running number; the number is not stored, so
 * reader and writer must count alike. ExecuteCommands reads a record in place when it lies whole
 * in the loaded chunk and otherwise through the stream reader, then hands it to its command
 * handler. Its count of verified records becomes the number of the next append. Writing gathers
 * records in m_output, and a rewrite goes to a temporary file that Close renames over the journal.
 * One reader or writer is open at a time, tracked by m_mode.
 */
#include "core/storage/Journal.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <optional>

#include "core/storage/KeyValue.h"
#include "core/storage/ValueEncoding.h"
#include "engine/Log.h"

namespace Tavlin::Core::Storage {
namespace {

constexpr size_t kSaltPoolSize = 4096;  // a multiple of the salt size
// NextSalt refills when its position equals the pool size; with a remainder it would step past
// that point and copy beyond the pool.
static_assert(kSaltPoolSize % SaltSize == 0);

// Writes the lowest byte first whatever the machine's byte order, so 300 becomes 2C 01 00 00. The
// bytes go into the signature, so a change here makes existing journals fail to verify.
void PutInt32(int32_t v, uint8_t* out) {
    uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) out[i] = static_cast<uint8_t>(u >> (8 * i));
}

// Reads one record after its marker straight into `command`: the first field (as text) is the
// name, the second the key, the rest the arguments. On anything but Verified the outcome and
// reason say why.
enum class RecordOutcome { Verified, Abandoned, CutOff, Stop };

// Works when a record crosses chunks, and is the reader that names the reason for a failure. The
// caller must reset the stream's hash before the marker is read, as the signature covers the
// marker too.
struct RecordReader {
    HashedBufferedStream& s;
    IHmacSha1& hmac;
    const ITimeZone& zone;
    const KeyValueStorageCollection& target;
    Command& command;
    std::vector<uint8_t>& fieldBytes;
    int32_t fieldCount = 0;
    std::string reason;

    RecordOutcome Stop(std::string why) {
        reason = std::move(why);
        return RecordOutcome::Stop;
    }

    RecordOutcome Read(int32_t number, uint64_t start) {
        command.Arguments.clear();
        bool ended = false;
        int32_t count = BinaryReaderExtensions::ReadCompressedInt32(s, &ended);
        if (ended) return RecordOutcome::CutOff;
        if (count < 0) return Stop("negative field count");
        // Refusing the count early bounds the loop below before a signature has vouched for the
        // number.
        if (count > MaxRecordFields)
            return Stop("record of " + std::to_string(count) + " fields, more than " +
                        std::to_string(MaxRecordFields));
        fieldCount = count;
        for (int32_t i = 0; i < count; ++i) {
            uint8_t marker = 0;
            if (!s.ReadByte(marker)) return RecordOutcome::CutOff;
            // The one outcome after which replay keeps scanning: the marker byte that started this
            // record may have been part of other bytes.
            if (marker != TextFieldMarker && marker != TypedFieldMarker) return RecordOutcome::Abandoned;
            int32_t n = BinaryReaderExtensions::ReadCompressedInt32(s, &ended);
            if (ended) return RecordOutcome::CutOff;
            if (n < 0) return Stop("negative field length");
            if (s.Position() - start + static_cast<uint64_t>(n) > MaxRecordBytes)
                return Stop("record larger than " + std::to_string(MaxRecordBytes) + " bytes");
            // A length beyond the file's end can never arrive: consume what is there and give up,
            // without reserving the claimed size.
            if (static_cast<uint64_t>(n) > s.Remaining()) {
                s.Skip(s.Remaining());
                return RecordOutcome::CutOff;
            }
            const size_t size = static_cast<size_t>(n);
            const uint8_t* data = s.Contiguous(size);
            if (!data) {
                // Without a contiguous view the field is copied here. The buffer is reused for
                // each field, so its contents must be taken over before the next one.
                fieldBytes.resize(size);
                if (s.Read(fieldBytes.data(), size) != size) return RecordOutcome::CutOff;
                data = fieldBytes.data();
            }
            const char* text = reinterpret_cast<const char*>(data);
            if (marker == TextFieldMarker && i < 2) {
                (i == 0 ? command.Name : command.Key).assign(text, size);
            } else if (marker == TextFieldMarker) {
                command.Arguments.emplace_back(std::string(text, size));
            } else {
                DecodeResult decoded = DecodeTypedField(std::span(data, size), zone);
                if (decoded.status != DecodeStatus::Ok) return Stop(DecodeStatusText(decoded.status));
                // A typed name or key is turned into text in the invariant format, so the lookup
                // does not depend on regional settings.
                if (i < 2)
                    (i == 0 ? command.Name : command.Key) =
                        decoded.value->ToString(FormatProvider::Invariant());
                else
                    command.Arguments.push_back(std::move(*decoded.value));
            }
        }
        // The key's slot loads while the signature is computed.
        target.Prefetch(command.Key);
        uint8_t b = 0;
        if (!s.ReadByte(b)) return RecordOutcome::CutOff;
        if (b != SaltMarker) return Stop("missing salt marker");
        // The salt's value is not needed on its own; it only has to be consumed so that
        // HashedBytes includes it.
        uint8_t salt[SaltSize];
        if (!s.Contiguous(SaltSize) && s.Read(salt, SaltSize) != SaltSize) return RecordOutcome::CutOff;
        uint8_t numberBytes[4];
        PutInt32(number, numberBytes);
        hmac.Reset();
        // This must come after the salt and before the signature marker is read, because
        // HashedBytes returns everything up to the current position.
        hmac.Update(s.HashedBytes());
        // The number makes order part of the signature: if record 1 of 0, 1, 2 were removed, the
        // old record 2 would be checked as number 1 and fail.
        hmac.Update(numberBytes);
        IHmacSha1::Digest expected = hmac.Final();
        if (!s.ReadByte(b)) return RecordOutcome::CutOff;
        if (b != SignatureMarker) return Stop("missing signature marker");
        uint8_t copy[IHmacSha1::DigestSize];
        const uint8_t* signature = s.Contiguous(sizeof copy);
        if (!signature) {
            if (s.Read(copy, sizeof copy) != sizeof copy) return RecordOutcome::CutOff;
            signature = copy;
        }
        if (!Journal::ValidateHashes(expected, std::span(signature, sizeof copy)))
            return Stop("signature does not match");
        if (!s.ReadByte(b)) return RecordOutcome::CutOff;
        if (b != EndMarker) return Stop("missing end marker");
        return RecordOutcome::Verified;
    }
};

// Reads a record that lies whole in `bytes` (from its marker on) in place: the fields are
// decoded straight from the chunk and the signature is computed over it. Returns the record's
// size, or 0 when the record is not there whole or is anything but a record that verifies (the
// stream reader then reads it again and says why).
struct InPlaceReader {
    IHmacSha1& hmac;
    const ITimeZone& zone;
    const KeyValueStorageCollection& target;
    Command& command;

    // Reads seven bits per byte, lowest group first, with the high bit meaning that more follow:
    // AC 02 is 44 + 2 * 128 = 300. Fails when the bytes run out or a fifth byte still asks for
    // more. The pointer moves even on failure.
    static bool Varint(const uint8_t*& p, const uint8_t* end, int32_t& out) {
        uint32_t result = 0;
        for (int i = 0; i < 5 && p < end; ++i) {
            const uint8_t b = *p++;
            result |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
            if ((b & 0x80) == 0) {
                out = static_cast<int32_t>(result);
                return true;
            }
        }
        return false;
    }

    // The caller has checked that the first byte is the record marker, so parsing starts at the
    // second. A failed attempt may leave the command half filled, but the stream has not moved and
    // the stream reader clears the arguments again.
    size_t Read(std::span<const uint8_t> bytes, int32_t number) {
        const uint8_t* const begin = bytes.data();
        // Capping the end at MaxRecordBytes makes a larger record look incomplete here, which
        // leaves the verdict to the stream reader.
        const uint8_t* const end = begin + std::min(bytes.size(), MaxRecordBytes);
        const uint8_t* p = begin + 1;
        int32_t count = 0;
        if (!Varint(p, end, count) || count < 2 || count > MaxRecordFields) return 0;
        command.Arguments.clear();
        for (int32_t i = 0; i < count; ++i) {
            if (p == end) return 0;
            const uint8_t marker = *p++;
            int32_t n = 0;
            // A typed name or key is left to the stream reader, which converts it to text.
            // Comparing the length with the bytes left, rather than adding it to the pointer,
            // avoids forming a pointer beyond the chunk.
            if ((marker != TextFieldMarker && (marker != TypedFieldMarker || i < 2)) || !Varint(p, end, n) ||
                n < 0 || n > end - p)
                return 0;
            const size_t size = static_cast<size_t>(n);
            const std::string_view text(reinterpret_cast<const char*>(p), size);
            if (i == 0) {
                if (command.Name != text) command.Name.assign(text);  // names come in runs
            } else if (i == 1) {
                command.Key.assign(text);
            } else if (marker == TextFieldMarker) {
                command.Arguments.emplace_back(std::string(text));
            } else {
                DecodeResult decoded = DecodeTypedField(std::span(p, size), zone);
                if (decoded.status != DecodeStatus::Ok) return 0;
                command.Arguments.push_back(std::move(*decoded.value));
            }
            p += size;
        }
        // Salt marker, salt, signature marker, digest and end marker. Checking the whole tail at
        // once means the offsets below need no further bounds checks.
        constexpr size_t kTail = 1 + SaltSize + 1 + IHmacSha1::DigestSize + 1;
        if (static_cast<size_t>(end - p) < kTail || p[0] != SaltMarker ||
            p[1 + SaltSize] != SignatureMarker || p[kTail - 1] != EndMarker)
            return 0;
        target.Prefetch(command.Key);
        uint8_t numberBytes[4];
        PutInt32(number, numberBytes);
        hmac.Reset();
        // Covers the record from its marker through the salt, the same range that the stream
        // reader and AppendRecord hash.
        hmac.Update(std::span(begin, p + 1 + SaltSize));
        hmac.Update(numberBytes);
        const IHmacSha1::Digest expected = hmac.Final();
        // The digest starts after the salt marker, the salt and the signature marker, hence the
        // offset of 2 + SaltSize.
        if (!Journal::ValidateHashes(expected, std::span(p + 2 + SaltSize, IHmacSha1::DigestSize))) return 0;
        return static_cast<size_t>(p + kTail - begin);
    }
};

}  // namespace

std::string ReplayReport::Describe() const {
    switch (end) {
        case ReplayEnd::NoFile:
            return "no file";
        case ReplayEnd::EndOfFile:
            return "end of file";
        case ReplayEnd::CutOff:
            return "record at offset " + std::to_string(stopOffset) + " cut off by the end of the file";
        case ReplayEnd::Stopped:
            return reason + " (record at offset " + std::to_string(stopOffset) + ")";
        case ReplayEnd::BadHeader:
            return "bad header";
        case ReplayEnd::BadVersion:
            return "unsupported version " + std::to_string(version);
        case ReplayEnd::Unreadable:
            return reason;
    }
    // Reached only if the enum holds a value outside its named ones, since each case above
    // returns.
    return reason;
}

HashedBufferedStream::HashedBufferedStream(IReadFile& file, std::vector<uint8_t>& hashBuffer)
    : m_file(file), m_hash(hashBuffer), m_chunk(new uint8_t[ChunkSize]), m_fileLength(file.Size()) {
    LoadChunk();
}

// Replaces the chunk with the next piece of the file. A short read merely makes a smaller chunk;
// no bytes or an error marks the stream as exhausted, and then later calls do not touch the file
// again.
bool HashedBufferedStream::LoadChunk() {
    if (m_exhausted) return false;
    // Bytes from m_mark on belong to the current record and are about to be overwritten, so they
    // are saved for the signature. This must happen before the positions are reset.
    m_hash.insert(m_hash.end(), m_chunk.get() + m_mark, m_chunk.get() + m_length);
    m_chunkStart += m_length;
    m_pos = 0;
    m_mark = 0;
    m_length = 0;
    size_t got = 0;
    IoResult r = m_file.Read(m_chunk.get(), ChunkSize, got);
    if (!r) m_error = r;
    if (!r || got == 0) {
        m_exhausted = true;
        return false;
    }
    m_length = got;
    return true;
}

// While the record lies in one chunk this returns a view of it without copying. Once a chunk
// change has saved a part in m_hash, the rest is added and m_mark moves up, so a second call does
// not add it twice. The view must be used before the stream loads another chunk.
std::span<const uint8_t> HashedBufferedStream::HashedBytes() {
    if (m_hash.empty()) return {m_chunk.get() + m_mark, m_pos - m_mark};
    m_hash.insert(m_hash.end(), m_chunk.get() + m_mark, m_chunk.get() + m_pos);
    m_mark = m_pos;
    return m_hash;
}

// Returns fewer bytes than asked only when the file ends or a read fails, which callers detect by
// comparing the counts.
size_t HashedBufferedStream::Read(uint8_t* out, size_t count) {
    size_t delivered = 0;
    while (delivered < count) {
        if (m_pos == m_length && !LoadChunk()) break;
        size_t n = std::min(count - delivered, m_length - m_pos);
        std::memcpy(out + delivered, m_chunk.get() + m_pos, n);
        m_pos += n;
        delivered += n;
    }
    return delivered;
}

// Goes through the chunks rather than seeking, so skipped bytes still count towards the hash.
// Stops early at the end of the file.
void HashedBufferedStream::Skip(uint64_t count) {
    while (count > 0) {
        if (m_pos == m_length && !LoadChunk()) break;
        size_t n = static_cast<size_t>(std::min<uint64_t>(count, m_length - m_pos));
        m_pos += n;
        count -= n;
    }
}

// Frees the journal for the next open only if this reader still holds it. Readers and writers
// refer back to the journal, so they must not outlive it.
Journal::Reader::~Reader() {
    if (m_journal.m_mode == this) m_journal.m_mode = nullptr;
}

ReplayReport Journal::Reader::ExecuteCommands(KeyValueStorageCollection& target) {
    return m_journal.ExecuteCommands(target);
}

// Does nothing if the writer was closed or failed before. A rewrite that was not disposed counts
// as unfinished and is thrown away, leaving the old journal; appended records are flushed and
// kept.
Journal::Writer::~Writer() {
    if (m_journal.m_mode != this) return;
    if (m_journal.m_creating)
        m_journal.Abandon();
    else
        m_journal.Close();
}

AppendResult Journal::Writer::AddCommand(std::string_view command, std::string_view key,
                                         std::span<const Value> values) {
    if (m_journal.m_mode != this) return AppendResult::NotJournaled;
    return m_journal.AppendRecord(command, key, values);
}

// After a failure has already closed the writer, this still returns that failure, so a caller that
// checks only here learns of it.
IoResult Journal::Writer::Dispose() {
    if (m_journal.m_mode != this) return m_journal.m_writerFailure;
    return m_journal.Close();
}

Journal::Journal(std::string filePath, std::vector<uint8_t> key, JournalServices services)
    : m_filePath(std::move(filePath)), m_key(std::move(key)), m_services(services) {
    // The file system, random source and time zone are used later without null checks, so they
    // must be set and must live as long as the journal.
    assert(m_services.fileSystem && m_services.random && m_services.timeZone);
    Command::SetupCommand(*this);
    m_hmac = MakeHmacSha1(m_key);
    m_buffer.reserve(1024);
    m_output.reserve(OutputBufferSize);
}

// An open file is treated as in the writer's destructor: a rewrite is dropped, an append is
// completed.
Journal::~Journal() {
    if (m_file) {
        if (m_creating)
            Abandon();
        else
            Close();
    }
}

// Only claims the journal; the file is opened later, by ExecuteCommands. Returns null while
// another reader or writer is open.
std::unique_ptr<Journal::Reader> Journal::OpenRead() {
    if (m_mode) return nullptr;
    auto reader = std::make_unique<Reader>(*this);
    m_mode = reader.get();
    return reader;
}

// Appending continues from m_commandNumber, so an existing journal has to be replayed first;
// otherwise the new records carry numbers that fail at the next replay. The result, if asked for,
// says why null was returned.
std::unique_ptr<Journal::Writer> Journal::OpenWrite(bool create, IoResult* result) {
    IoResult local;
    IoResult& r = result ? *result : local;
    if (m_mode) {
        r = IoResult::Failure("the journal " + m_filePath + " is already open");
        return nullptr;
    }
    IFileSystem& fs = *m_services.fileSystem;
    const std::string target = create ? TempPath() : m_filePath;
    if (create) {
        r = fs.CreateDirectories(ParentFolder(m_filePath));
        if (!r) return nullptr;
    }
    m_file = fs.OpenWrite(target, create ? WriteMode::Truncate : WriteMode::Append, r);
    if (!m_file) return nullptr;
    // A rewrite keeps the mode the owner gave the journal.
    if (create) fs.CopyPermissions(m_filePath, target);
    m_creating = create;
    // Abandon needs the old number back if the rewrite fails, because the old file then stays in
    // use.
    m_numberBeforeRewrite = m_commandNumber;
    m_unsynced = false;
    m_writerFailure = IoResult::Ok();
    m_output.clear();
    if (create) {
        m_commandNumber = 0;
        // The header waits in m_output like a record, so a rewrite without commands still produces
        // a valid file when it is closed. ExecuteCommands expects the version's low byte first, as
        // written here.
        m_output.push_back('K');
        m_output.push_back('V');
        m_output.push_back(static_cast<uint8_t>(Version & 0xFF));
        m_output.push_back(static_cast<uint8_t>((Version >> 8) & 0xFF));
    }
    auto writer = std::make_unique<Writer>(*this);
    m_mode = writer.get();
    return writer;
}

AppendResult Journal::AddCommand(std::string_view command, std::string_view key,
                                 std::span<const Value> values) {
    if (!m_mode) return AppendResult::NotJournaled;
    return m_mode->AddCommand(command, key, values);
}

bool Journal::NextSalt(uint8_t* out) {
    // Salts are drawn from the random source in blocks; each record still gets fresh bytes.
    if (m_saltPos == m_saltPool.size()) {
        m_saltPool.resize(kSaltPoolSize);
        if (!m_services.random->Fill(m_saltPool)) {
            // Emptying the pool makes its size equal to the position again, so the next call asks
            // the random source anew instead of using a partly filled block.
            m_saltPool.clear();
            m_saltPos = 0;
            return false;
        }
        m_saltPos = 0;
    }
    std::memcpy(out, m_saltPool.data() + m_saltPos, SaltSize);
    m_saltPos += SaltSize;
    return true;
}

// The record is built whole in m_buffer and joins m_output only when signed, so a refused command
// leaves neither bytes nor a gap in the numbering. Appended means queued: the record reaches the
// disk for certain only after a successful Flush or Close.
AppendResult Journal::AppendRecord(std::string_view command, std::string_view key,
                                   std::span<const Value> values) {
    if (!m_file) return AppendResult::NotJournaled;
    // Two of the permitted fields are taken by the command name and the key.
    if (values.size() > static_cast<size_t>(MaxRecordFields - 2)) return AppendResult::CannotEncode;
    for (const Value& v : values)
        if (!v.CanEncode()) return AppendResult::CannotEncode;
    m_buffer.clear();
    m_buffer.push_back(RecordMarker);
    BinaryReaderExtensions::WriteCompressedInt32(m_buffer, static_cast<int32_t>(values.size() + 2));
    WriteTextField(command, m_buffer);
    WriteTextField(key, m_buffer);
    for (const Value& v : values) WriteValueField(v, *m_services.timeZone, m_buffer);
    // What no reader would take is not written.
    if (m_buffer.size() + 1 + SaltSize + 1 + IHmacSha1::DigestSize + 1 > MaxRecordBytes)
        return AppendResult::CannotEncode;
    m_buffer.push_back(SaltMarker);
    uint8_t salt[SaltSize];
    if (!NextSalt(salt)) {
        // Fail also closes the writer, so later commands return NotJournaled.
        Fail(IoResult::Failure("the random source failed; " + m_filePath + " is no longer written"));
        return AppendResult::IoFailed;
    }
    m_buffer.insert(m_buffer.end(), salt, salt + SaltSize);
    uint8_t numberBytes[4];
    // The number is signed but not written; replay supplies it by counting verified records.
    PutInt32(m_commandNumber, numberBytes);
    m_hmac->Reset();
    m_hmac->Update(m_buffer);
    m_hmac->Update(numberBytes);
    IHmacSha1::Digest signature = m_hmac->Final();
    m_buffer.push_back(SignatureMarker);
    m_buffer.insert(m_buffer.end(), signature.begin(), signature.end());
    m_buffer.push_back(EndMarker);
    ++m_commandNumber;
    m_output.insert(m_output.end(), m_buffer.begin(), m_buffer.end());
    if (m_output.size() >= OutputBufferSize && !WriteOut()) return AppendResult::IoFailed;
    return AppendResult::Appended;
}

// Hands the queued bytes to the file without forcing them to disk. The queue is emptied either
// way, so bytes from a failed write are not sent a second time.
IoResult Journal::WriteOut() {
    if (!m_file || m_output.empty()) return IoResult::Ok();
    IoResult r = m_file->Write(m_output.data(), m_output.size());
    m_output.clear();
    if (!r) return Fail(r);
    m_unsynced = true;
    return r;
}

// Writes first and syncs after, as a sync covers only what the file has already received.
// m_unsynced spares the sync when nothing was written since the last one.
IoResult Journal::Flush() {
    if (!m_file) return IoResult::Ok();
    IoResult r = WriteOut();
    if (!r) return r;
    if (m_unsynced) {
        r = m_file->Sync();
        if (!r) return Fail(r);
        m_unsynced = false;
    }
    return r;
}

// For a rewrite the order matters: the temporary file is synced and closed before the rename, so
// that a crash cannot leave the journal's name on a file whose contents never reached the disk.
IoResult Journal::Close() {
    if (!m_file) {
        m_mode = nullptr;
        return m_writerFailure;
    }
    IoResult r = Flush();
    if (!r) return r;  // Fail has closed everything
    r = m_file->Close();
    if (!r) return Fail(r);
    m_file.reset();
    if (m_creating) {
        IFileSystem& fs = *m_services.fileSystem;
        // Until this succeeds the old journal is untouched, and a failure leaves it as the current
        // one.
        r = fs.Rename(TempPath(), m_filePath);
        if (!r) {
            fs.Remove(TempPath());
            return Fail(r);
        }
        // The new file is in place: its numbering holds from here on.
        m_creating = false;
        // The rename itself lasts through a crash only once the folder is synced. If that fails,
        // the error is reported but the new file and its numbering stay.
        r = fs.SyncDirectory(ParentFolder(m_filePath));
        if (!r) return Fail(r);
    }
    m_creating = false;
    m_mode = nullptr;
    return IoResult::Ok();
}

// The failure is stored after Abandon and stays until the next OpenWrite, so that Dispose can
// return it. The writer is closed on return, with m_file empty and m_mode null.
IoResult Journal::Fail(IoResult failure) {
    engine::Log::error("storage: " + failure.message);
    Abandon();
    m_writerFailure = failure;
    return failure;
}

// Closes without flushing, so records still queued are lost. For a rewrite it also deletes the
// temporary file and restores the numbering of the journal that remains.
void Journal::Abandon() {
    if (m_file) {
        m_file->Close();
        m_file.reset();
    }
    if (m_creating) {
        m_services.fileSystem->Remove(TempPath());
        m_commandNumber = m_numberBeforeRewrite;
    }
    m_creating = false;
    m_output.clear();
    m_mode = nullptr;
}

bool Journal::ValidateHashes(std::span<const uint8_t> hash, std::span<const uint8_t> otherHash) {
    if (otherHash.size() < hash.size()) return false;
    for (size_t i = 0; i < hash.size(); ++i)
        if (hash[i] != otherHash[i]) return false;
    return true;
}

// Applies records one by one as they verify, so when replay stops at a bad record the target
// already holds the effects of those before it.
ReplayReport Journal::ExecuteCommands(KeyValueStorageCollection& target) {
    ReplayReport report;
    IFileSystem& fs = *m_services.fileSystem;
    // This return and the ones up to the header check leave m_commandNumber as it was, because no
    // record has been counted yet.
    if (!fs.Exists(m_filePath)) return report;
    IoResult opened;
    std::unique_ptr<IReadFile> file = fs.OpenRead(m_filePath, opened);
    if (!file) {
        report.end = ReplayEnd::Unreadable;
        report.reason = opened.message;
        return report;
    }
    report.fileSize = file->Size();
    std::vector<uint8_t> hashBuffer;
    hashBuffer.reserve(1024);
    HashedBufferedStream s(*file, hashBuffer);

    uint8_t b = 0;
    bool header = false;
    if (s.ReadByte(b) && b == 'K' && s.ReadByte(b) && b == 'V') {
        uint8_t v[2];
        if (s.Read(v, 2) == 2) {
            header = true;
            report.version = static_cast<int16_t>(v[0] | (v[1] << 8));
        }
    }
    if (!header || report.version != Version) {
        report.end = header ? ReplayEnd::BadVersion : ReplayEnd::BadHeader;
        return report;
    }

    // A record takes at least 40 bytes; room for one key per record spares rehashing as keys
    // arrive, up to a modest size (a big file may hold few keys, rewritten many times).
    target.Reserve(target.Count() + static_cast<size_t>(std::min<uint64_t>(report.fileSize / 40, 1u << 18)));
    std::vector<uint8_t> fieldBytes;
    Command command;
    std::string lastName;
    CommandHandler lastHandler = nullptr;
    RecordReader reader{s, *m_hmac, *m_services.timeZone, target, command, fieldBytes, 0, {}};
    InPlaceReader inPlace{*m_hmac, *m_services.timeZone, target, command};
    int32_t expectedNumber = 0;
    // A record abandoned after its marker is damage unless a verified record follows it (then
    // it was junk that held the marker byte).
    std::optional<uint64_t> abandonedAt;
    // Bytes that are no record and that no verified record follows: the last record was damaged
    // (its marker, or a zeroed tail), as the same bytes in the middle would stop the replay.
    // Where bytes that are no record begin; kNoJunk while every byte so far was a record.
    constexpr uint64_t kNoJunk = UINT64_MAX;
    // Unlike abandonedAt, which marks a record that began with a marker, this marks bytes where no
    // marker was found.
    uint64_t junkAt = kNoJunk;
    for (;;) {
        if (s.AtEnd()) {
            // A failed read also ends the stream, so the error has to be ruled out before the end
            // counts as the file's real end.
            if (!s.Error().ok) {
                report.end = ReplayEnd::Unreadable;
                report.reason = s.Error().message;
            } else if (abandonedAt || junkAt != kNoJunk) {
                report.end = ReplayEnd::Stopped;
                // The earlier of the two offsets is where trouble began, and it picks the reason.
                // With a record abandoned at 100 and junk from 140, the report names offset 100
                // and the missing field marker.
                report.stopOffset = std::min(abandonedAt.value_or(UINT64_MAX), junkAt);
                report.reason =
                    abandonedAt && *abandonedAt == report.stopOffset
                        ? "damaged record: a field without its marker"
                        : "damaged record: " + std::to_string(report.fileSize - report.stopOffset) +
                              " bytes at the end are no record";
            } else {
                report.end = ReplayEnd::EndOfFile;
            }
            break;
        }
        // Must precede reading the marker, or the hash would include bytes of earlier records.
        s.ResetHash();
        const uint64_t start = s.Position();
        RecordOutcome outcome = RecordOutcome::Verified;
        const std::span<const uint8_t> ahead = s.Ahead();
        if (const size_t size =
                ahead.empty() || ahead[0] != RecordMarker ? 0 : inPlace.Read(ahead, expectedNumber)) {
            s.Advance(size);
            // The in-place reader does not touch this count, and without the update the check
            // below would see that of an earlier record. The two are the name and the key.
            reader.fieldCount = static_cast<int32_t>(command.Arguments.size() + 2);
        } else {
            s.ReadByte(b);
            if (b != RecordMarker) {
                // Moves on one byte at a time until a record marker turns up, remembering only
                // where the run of junk began.
                ++report.bytesSkipped;
                if (junkAt == kNoJunk) junkAt = start;
                continue;
            }
            outcome = reader.Read(expectedNumber, start);
        }
        if (outcome == RecordOutcome::Abandoned) {
            // Scanning resumes after the byte that should have been a field marker, so the bytes
            // already consumed count as skipped.
            report.bytesSkipped += s.Position() - start;
            if (!abandonedAt) abandonedAt = start;
            continue;
        }
        if (outcome != RecordOutcome::Verified) {
            report.stopOffset = start;
            report.end = outcome == RecordOutcome::CutOff ? ReplayEnd::CutOff : ReplayEnd::Stopped;
            report.reason = reader.reason;
            break;
        }
        // Only verified records advance the number, so skipped bytes do not shift the numbering of
        // the records after them.
        ++expectedNumber;
        ++report.recordsVerified;
        abandonedAt.reset();
        junkAt = kNoJunk;
        try {
            // A signed record may still have too few fields, and then the command would hold a
            // name or key from an earlier record. The exception is caught below and ends the
            // replay with this text.
            if (reader.fieldCount < 2) throw std::runtime_error("record has fewer than two fields");
            // Records of one command tend to come in runs.
            if (command.Name != lastName) {
                // The result is remembered even when no handler exists, so a run of unknown
                // commands costs one lookup. Such records are counted and passed over, and they
                // keep their number.
                auto found = CommandHandlers.find(command.Name);
                lastName = command.Name;
                lastHandler = found == CommandHandlers.end() ? nullptr : found->second;
            }
            if (!lastHandler) {
                ++report.unknownCommands;
                continue;
            }
            lastHandler(target, command);
        } catch (const std::exception& e) {
            // A handler that throws ends the replay, as later records may build on the one that
            // could not be applied. Its number stays used because the record did verify.
            report.stopOffset = start;
            report.end = ReplayEnd::Stopped;
            report.reason = std::string("cannot apply record: ") + e.what();
            break;
        }
    }
    // Appending goes on after the last verified record.
    m_commandNumber = expectedNumber;
    return report;
}

}  // namespace Tavlin::Core::Storage
