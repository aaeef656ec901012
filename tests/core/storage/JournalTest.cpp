/*
 * Tests the journal at the level of bytes: which bytes a writer produces, and which keys a replay
 * recovers from whole, damaged or malformed files. WriteFile turns commands into a file through
 * the real writer, Signed builds a record by hand so that it can be wrong or out of place, and
 * Replay turns bytes into a text form of the key space plus a report of how reading ended. The
 * in-memory file system in the fixture plays the disk, so journals opened one after another in a
 * test see the same file. A new file reaches its path when its writer is disposed, so Dispose
 * comes before reading it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/storage/Journal.h"
#include "core/storage/KeyValue.h"
#include "core/storage/ValueEncoding.h"
#include "engine/MemoryFileSystem.h"
#include "tests/core/storage/StorageTestSupport.h"

namespace Tavlin::Core::Storage {
namespace {

using engine::MemoryFileSystem;
using Testing::Describe;
using Testing::FixedRandom;
using Testing::Hex;
using Testing::TestKey;

using Bytes = std::vector<uint8_t>;

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// "K", "V", then a 16-bit version with the low byte first: 01 00 is version 1, and in the header
// cases below 02 00 is 2 and FF FF is -1.
const Bytes kHeader = Hex("4B 56 01 00");

// One command as the writer takes it. Neither the command name nor the number of arguments is
// checked on the way to the file, so a table can journal nonsense and test what replay makes of
// it.
struct Record {
    std::string command, key;
    std::vector<Value> args;
};

// Google Test builds a new fixture for each test, so files, injected failures and the random
// source start afresh.
class JournalTest : public ::testing::Test {
  protected:
    std::unique_ptr<Journal> NewJournal() {
        // The services are passed as pointers to fixture members, so a journal must not outlive
        // the fixture.
        return std::make_unique<Journal>(path, TestKey(), JournalServices{&fs, &random, &zone});
    }

    // A whole new file holding the records in order.
    Bytes WriteFile(const std::vector<Record>& records) {
        auto journal = NewJournal();
        auto writer = journal->OpenWrite(true);
        for (const Record& r : records)
            EXPECT_EQ(writer->AddCommand(r.command, r.key, r.args), AppendResult::Appended);
        // Dispose has to succeed before the contents are read: until then the new records sit in a
        // temporary file and the path still holds the old one, if there was one.
        EXPECT_TRUE(writer->Dispose());
        return fs.Contents(path);
    }

    // A record with the given body (field count and fields), signed for its place.
    Bytes Signed(const char* bodyHex, int32_t number) {
        // 0x26 opens the record and 0x40 introduces eight random bytes, here the same ones the
        // golden records show the writer getting from FixedRandom. The body goes in unchecked, so
        // a test can give it a wrong count, type or length under a valid signature.
        Bytes record = Concat({Hex("26"), Hex(bodyHex), Hex("40 11 22 33 44 55 66 77 88")});
        auto hmac = MakeHmacSha1(TestKey());
        hmac->Update(record);
        // The record's number is signed but not stored, low byte first, so number 1 adds 01 00 00
        // 00 to the digest. The reader has to supply it by counting, which is why a record moved
        // to another place fails its check.
        const uint8_t n[4] = {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8),
                              static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 24)};
        hmac->Update(n);
        auto digest = hmac->Final();
        // The signature marker, the digest and the end marker follow the signed bytes and are not
        // covered by the digest, so a reader must check both markers itself.
        record.push_back(SignatureMarker);
        record.insert(record.end(), digest.begin(), digest.end());
        record.push_back(EndMarker);
        return record;
    }

    struct Replayed {
        std::string keys;
        ReplayReport report;
    };
    Replayed Replay(const Bytes& bytes) {
        // This overwrites the file shared by the test, so bytes that are needed later must be
        // copied out first.
        fs.SetContents(path, bytes);
        auto journal = NewJournal();
        // The key space is tied to a journal that has just a reader open. An append without a
        // writer is refused, so applying the commands does not write them back.
        KeyValueStorageCollection space(journal.get());
        auto reader = journal->OpenRead();
        ReplayReport report = reader->ExecuteCommands(space);
        // The key space is turned into text while the journal it points to is still alive; the
        // caller gets no reference to either.
        return {Describe(space), report};
    }

    MemoryFileSystem fs;
    FixedRandom random;
    FixedTimeZone zone{0};
    const std::string path = "/data/Shared.storage";
};

// Pins the format byte for byte. In the first record 03 counts the fields, 24 04 starts the four
// letters of SSET, 24 01 the key, and 25 05 a typed value of five bytes: type 09 and the four
// bytes of 1, low byte first. A text value such as "hi" is stored as a plain 24 field. A writer
// change that alters these bytes would part it from files already on disk.
TEST_F(JournalTest, WritesTheGoldenHeaderAndRecords) {
    Bytes file = WriteFile({{"SSET", "a", {Value(1)}}, {"SSET", "b", {Value("hi")}}});
    EXPECT_EQ(
        file,
        Concat({kHeader,
                Hex("26 03 24 04 53 53 45 54 24 01 61 25 05 09 01 00 00 00 40 11 22 33 44 55 66 77 88 23 "
                    "AF 41 2A 88 21 68 A8 31 4C CA 14 B3 3C F8 60 3F EE 03 AD D6 0A"),
                Hex("26 03 24 04 53 53 45 54 24 01 62 24 02 68 69 40 11 22 33 44 55 66 77 88 23 "
                    "FF 30 F3 BD 36 9B 26 AB C5 43 97 65 C5 A1 76 4A A3 23 9C 0D 0A")}));
    EXPECT_EQ(Replay(file).keys, "a=Int32 1;b=String \"hi\";");
}

// The key and message form a well-known HMAC-SHA1 test vector, so this checks the digest
// independently of the record code, which uses the same function for writing and for checking.
TEST_F(JournalTest, HmacIsStandardHmacSha1) {
    auto hmac = MakeHmacSha1(std::vector<uint8_t>{'J', 'e', 'f', 'e'});
    const std::string message = "what do ya want for nothing?";
    for (int round = 0; round < 2; ++round) {  // the key survives a reset
        hmac->Reset();
        hmac->Update(std::span(reinterpret_cast<const uint8_t*>(message.data()), message.size()));
        auto digest = hmac->Final();
        EXPECT_EQ(Bytes(digest.begin(), digest.end()), Hex("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"));
    }
}

TEST_F(JournalTest, HeaderDecidesWhetherAnythingIsRead) {
    // Correctly signed for place 0, so where it is not replayed the header alone is the reason.
    const Bytes record = Signed("03 24 04 53 53 45 54 24 01 61 25 05 09 01 00 00 00", 0);
    struct Case {
        const char* name;
        Bytes file;
        ReplayEnd end;
        const char* keys;
    };
    // A wrong or incomplete header is told apart from an unsupported version: three bytes are
    // BadHeader even though the two letters match. An empty file counts as a bad header, while a
    // header without records is a normal end.
    const Case cases[] = {
        {"empty file", {}, ReplayEnd::BadHeader, ""},
        {"header only", kHeader, ReplayEnd::EndOfFile, ""},
        {"header and a record", Concat({kHeader, record}), ReplayEnd::EndOfFile, "a=Int32 1;"},
        {"first byte not K", Concat({Hex("4A 56 01 00"), record}), ReplayEnd::BadHeader, ""},
        {"second byte not V", Concat({Hex("4B 57 01 00"), record}), ReplayEnd::BadHeader, ""},
        {"version 2", Concat({Hex("4B 56 02 00"), record}), ReplayEnd::BadVersion, ""},
        {"version -1", Concat({Hex("4B 56 FF FF"), record}), ReplayEnd::BadVersion, ""},
        {"short version", Hex("4B 56 01"), ReplayEnd::BadHeader, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Replayed r = Replay(c.file);
        EXPECT_EQ(r.report.end, c.end);
        EXPECT_EQ(r.keys, c.keys);
    }
    // A missing file has its own result, so a first start can be told from a file that lost its
    // contents.
    fs.Remove(path);
    auto journal = NewJournal();
    KeyValueStorageCollection space;
    EXPECT_EQ(journal->OpenRead()->ExecuteCommands(space).end, ReplayEnd::NoFile);
}

TEST_F(JournalTest, DamageKeepsOnlyTheRecordsBeforeIt) {
    // Each of these records is 49 bytes: 18 up to the end of the fields, 9 for the random part, 21
    // for the signature and 1 for the end marker.
    const Bytes r0 = Signed("03 24 04 53 53 45 54 24 01 61 25 05 09 01 00 00 00", 0);  // a = 1
    const Bytes r1 = Signed("03 24 04 53 53 45 54 24 01 62 25 05 09 02 00 00 00", 1);  // b = 2
    const Bytes r2 = Signed("03 24 04 53 53 45 54 24 01 63 25 05 09 03 00 00 00", 2);  // c = 3
    const Bytes whole = Concat({kHeader, r0, r1, r2});
    // The untouched file must replay in full first, or the losses expected below would prove
    // nothing about the damage.
    ASSERT_EQ(Replay(whole).keys, "a=Int32 1;b=Int32 2;c=Int32 3;");

    // Any changed byte of the middle record, from its marker to its end marker.
    for (size_t i = 0; i < r1.size(); ++i) {
        Bytes file = whole;
        // With a 4-byte header and a 49-byte r0, the changed byte is at 53 + i. When i is 0 the
        // start marker itself is lost; r2 is intact but signed for place 2 while place 1 is due,
        // so c must not appear either.
        file[kHeader.size() + r0.size() + i] ^= 0xFF;
        Replayed r = Replay(file);
        EXPECT_EQ(r.keys, "a=Int32 1;") << "byte " << i;
        EXPECT_FALSE(r.report.ReadToEnd()) << "byte " << i;
    }

    struct Case {
        const char* name;
        Bytes file;
        const char* keys;
        uint64_t skipped;
    };
    // Stray bytes between records are skipped and counted without using up a number, so the
    // records after them still verify. Swapping or deleting records leaves each one intact but
    // puts r2 in place 1, where its signature does not match.
    const Case cases[] = {
        {"swapped records", Concat({kHeader, r0, r2, r1}), "a=Int32 1;", 0},
        {"deleted record", Concat({kHeader, r0, r2}), "a=Int32 1;", 0},
        {"junk between records", Concat({kHeader, r0, Hex("01 02 FF 00"), r1, r2}),
         "a=Int32 1;b=Int32 2;c=Int32 3;", 4},
        {"junk before the first record", Concat({kHeader, Hex("0A 0A"), r0, r1, r2}),
         "a=Int32 1;b=Int32 2;c=Int32 3;", 2},
        {"junk at the end", Concat({whole, Hex("00 00 00")}), "a=Int32 1;b=Int32 2;c=Int32 3;", 3},
    };
    for (const auto& c : cases) {
        Replayed r = Replay(c.file);
        EXPECT_EQ(r.keys, c.keys) << c.name;
        EXPECT_EQ(r.report.bytesSkipped, c.skipped) << c.name;
    }

    // The file cut at every offset of the last record.
    for (size_t cut = 0; cut < r2.size(); ++cut) {
        // Keeps the first cut bytes of r2. With 0 the file ends exactly after r1, a normal end;
        // from 1 up to 48, where just the end marker is missing, the last record is incomplete and
        // reported as CutOff.
        Bytes file(whole.begin(), whole.end() - static_cast<std::ptrdiff_t>(r2.size() - cut));
        Replayed r = Replay(file);
        EXPECT_EQ(r.keys, "a=Int32 1;b=Int32 2;") << "cut " << cut;
        EXPECT_EQ(r.report.end, cut == 0 ? ReplayEnd::EndOfFile : ReplayEnd::CutOff) << "cut " << cut;
    }
}

TEST_F(JournalTest, MalformedRecordsStopOrAreSkipped) {
    const Bytes before = Signed("03 24 04 53 53 45 54 24 01 61 25 05 09 01 00 00 00", 0);  // a = 1
    struct Case {
        const char* name;
        Bytes record;  // in place 1
        const char* keys;
        ReplayEnd end;
    };
    // Three outcomes are separated here. A record with a valid signature but an unknown command is
    // passed over and still uses its number; a broken structure stops the replay; a wrong field
    // marker drops the record without using its number. FF FF FF FF 0F encodes -1 and FF FF FF FF
    // 07 encodes 2147483647. The length 7F asks for 127 bytes where 51 are left, two of its own
    // and the 49 of the record that follows, so it is CutOff.
    const Case cases[] = {
        {"unknown command is skipped", Signed("03 24 04 41 42 43 44 24 01 6B 25 05 09 01 00 00 00", 1),
         "a=Int32 1;z=Int32 9;", ReplayEnd::EndOfFile},
        {"typed command name converts to text", Signed("02 25 05 09 05 00 00 00 24 01 6B", 1),
         "a=Int32 1;z=Int32 9;", ReplayEnd::EndOfFile},
        {"one field only", Signed("01 24 04 53 53 45 54", 1), "a=Int32 1;", ReplayEnd::Stopped},
        {"no fields", Signed("00", 1), "a=Int32 1;", ReplayEnd::Stopped},
        {"unknown type code", Signed("03 24 04 53 53 45 54 24 01 6B 25 02 11 00", 1), "a=Int32 1;",
         ReplayEnd::Stopped},
        {"typed field shorter than its payload", Signed("03 24 04 53 53 45 54 24 01 6B 25 03 09 01 00", 1),
         "a=Int32 1;", ReplayEnd::Stopped},
        {"negative field count", Hex("26 FF FF FF FF 0F 24 00"), "a=Int32 1;", ReplayEnd::Stopped},
        {"negative field length", Hex("26 03 24 FF FF FF FF 0F"), "a=Int32 1;", ReplayEnd::Stopped},
        {"length beyond the file", Hex("26 03 24 7F 53 53"), "a=Int32 1;", ReplayEnd::CutOff},
        {"length past any record", Hex("26 03 24 FF FF FF FF 07 53 53"), "a=Int32 1;", ReplayEnd::Stopped},
        {"wrong field marker abandons the record", Hex("26 03 41"), "a=Int32 1;z=Int32 9;",
         ReplayEnd::EndOfFile},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A record that replays is followed by z = 9, signed for the place after it.
        const bool verifies = c.record.back() == EndMarker;
        const Bytes after = Signed("03 24 04 53 53 45 54 24 01 7A 25 05 09 09 00 00 00", verifies ? 2 : 1);
        Replayed r = Replay(Concat({kHeader, before, c.record, after}));
        EXPECT_EQ(r.keys, c.keys);
        EXPECT_EQ(r.report.end, c.end) << r.report.Describe();
    }
}

// With a good record behind it, an abandoned record is skipped and the replay goes on, as in the
// test above. With nothing behind it the same damage must be reported, or the loss of the last
// record would pass for a normal end.
TEST_F(JournalTest, AnAbandonedLastRecordIsDamageNotTheEndOfTheFile) {
    const Bytes r0 = Signed("03 24 04 53 53 45 54 24 01 61 25 05 09 01 00 00 00", 0);  // a = 1
    Bytes r1 = Signed("03 24 04 53 53 45 54 24 01 62 25 05 09 02 00 00 00", 1);        // b = 2
    r1[2] = 0x41;  // the first field's marker
    Replayed r = Replay(Concat({kHeader, r0, r1}));
    EXPECT_EQ(r.keys, "a=Int32 1;");
    EXPECT_EQ(r.report.end, ReplayEnd::Stopped);
    // The stop is placed at the start of the abandoned record, 4 + 49 = 53, not at the byte that
    // was wrong.
    EXPECT_EQ(r.report.stopOffset, kHeader.size() + r0.size());
    EXPECT_NE(r.report.Describe().find("damaged record"), std::string::npos);
}

TEST_F(JournalTest, RecordsPastTheLimitsAreDamageAndAreNeverWritten) {
    // The count includes the command and the key, so the loop starts at 2 and adds count - 2
    // texts. Text of length 0 keeps a record small, so that the field limit can be tested apart
    // from the byte limit.
    auto fields = [](int32_t count, size_t textSize) {
        Bytes body;
        BinaryReaderExtensions::WriteCompressedInt32(body, count);
        WriteTextField(Command::Single::Set, body);
        WriteTextField("k", body);
        for (int32_t i = 2; i < count; ++i) WriteTextField(std::string(textSize, 'x'), body);
        return body;
    };
    // Does the work of Signed for a body made of bytes instead of hex. Only the low byte of the
    // number is filled in, which is enough for the place 0 used here.
    auto signedRecord = [](const Bytes& body, int32_t number) {
        Bytes record = Concat({Hex("26"), body, Hex("40 11 22 33 44 55 66 77 88")});
        auto hmac = MakeHmacSha1(TestKey());
        hmac->Update(record);
        const uint8_t n[4] = {static_cast<uint8_t>(number), 0, 0, 0};
        hmac->Update(n);
        auto digest = hmac->Final();
        record.push_back(SignatureMarker);
        record.insert(record.end(), digest.begin(), digest.end());
        record.push_back(EndMarker);
        return record;
    };
    // A claimed count far past the limit stops before any field is read.
    Replayed claimed = Replay(Concat({kHeader, Hex("26 80 DE E8 17 24 00 24 00")}));
    EXPECT_EQ(claimed.report.end, ReplayEnd::Stopped);
    EXPECT_NE(claimed.report.reason.find("fields, more than"), std::string::npos) << claimed.report.reason;
    // Fields that are all there, one too many.
    Replayed many = Replay(Concat({kHeader, signedRecord(fields(MaxRecordFields + 1, 0), 0)}));
    EXPECT_EQ(many.report.end, ReplayEnd::Stopped);
    EXPECT_NE(many.report.reason.find("fields, more than"), std::string::npos) << many.report.reason;
    // Bytes past the limit, in two fields that each fit.
    const size_t half = MaxRecordBytes / 2 + 1;
    Replayed large = Replay(Concat({kHeader, signedRecord(fields(4, half), 0)}));
    EXPECT_EQ(large.report.end, ReplayEnd::Stopped);
    EXPECT_NE(large.report.reason.find("larger than"), std::string::npos) << large.report.reason;
    // At the field limit a record replays.
    Replayed full = Replay(Concat({kHeader, signedRecord(fields(MaxRecordFields, 0), 0)}));
    EXPECT_EQ(full.report.end, ReplayEnd::EndOfFile) << full.report.Describe();

    auto journal = NewJournal();
    auto writer = journal->OpenWrite(true);
    // Command and key take two fields, so MaxRecordFields - 1 arguments make one field too many
    // and MaxRecordFields - 2 reach the limit exactly.
    const std::vector<Value> tooMany(MaxRecordFields - 1, Value(std::string()));
    EXPECT_EQ(writer->AddCommand(Command::List::BulkSet, "l", tooMany), AppendResult::CannotEncode);
    const std::vector<Value> tooLarge(2, Value(std::string(half, 'x')));
    EXPECT_EQ(writer->AddCommand(Command::List::BulkSet, "l", tooLarge), AppendResult::CannotEncode);
    const std::vector<Value> fits(MaxRecordFields - 2, Value(std::string()));
    EXPECT_EQ(writer->AddCommand(Command::List::BulkSet, "l", fits), AppendResult::Appended);
    // The two refused records used up no number. Had they done so, the one that was written would
    // be signed for the wrong place and fail on replay.
    EXPECT_EQ(journal->CommandNumber(), 1);
}

TEST_F(JournalTest, ReplayAppliesEachCommand) {
    struct Case {
        const char* name;
        std::vector<Record> records;
        const char* keys;
    };
    // A case ending in an extra SSET shows whether replay went on: if z or y is missing, the
    // command before it stopped the replay. In the list case [1, 2, 3] becomes [1, 2, 3, 4], then
    // [0, 1, 2, 3, 4]; removing 2 gives [0, 1, 3, 4], removing 7 changes nothing, and dropping
    // index 1 leaves [0, 3, 4].
    const Case cases[] = {
        {"later set wins", {{"SSET", "k", {Value(1)}}, {"SSET", "k", {Value(2)}}}, "k=Int32 2;"},
        {"list operations",
         {{"LBLK", "l", {Value(1), Value(2), Value(3)}},
          {"LADD", "l", {Value(4)}},
          {"LINS", "l", {Value(0), Value(0)}},
          {"LREM", "l", {Value(2)}},
          {"LREM", "l", {Value(7)}},
          {"LRAT", "l", {Value(1)}}},
         "l=[Int32 0, Int32 3, Int32 4];"},
        {"index given as text",
         {{"LBLK", "l", {Value(1)}}, {"LINS", "l", {Value("0"), Value(9)}}},
         "l=[Int32 9, Int32 1];"},
        {"list cleared",
         {{"LBLK", "l", {Value(1)}}, {"LCLR", "l", {}}, {"SSET", "z", {Value(1)}}},
         "l=[];z=Int32 1;"},
        {"index out of range stops",
         {{"LBLK", "l", {Value(1)}}, {"LINS", "l", {Value(5), Value(9)}}, {"SSET", "z", {Value(1)}}},
         "l=[Int32 1];"},
        {"list command on a single value",
         {{"SSET", "k", {Value(1)}}, {"LADD", "k", {Value(2)}}},
         "k=Int32 1;"},
        {"list command on an absent key",
         {{"LADD", "k", {Value(2)}}, {"DADD", "k", {Value("n"), Value(1)}}},
         ""},
        {"dictionary operations",
         {{"DBLK", "d", {Value("x"), Value(1)}},
          {"DADD", "d", {Value("x"), Value(2)}},
          {"DADD", "d", {Value("y"), Value(3)}},
          {"DADD", "d", {Value(5), Value(true)}},
          {"DREM", "d", {Value("x")}}},
         "d={5: Boolean True, y: Int32 3};"},
        {"bulk set with a trailing name",
         {{"DBLK", "d", {Value("x"), Value(1), Value("y")}}},
         "d={x: Int32 1};"},
        {"bulk set with a repeated name stops",
         {{"DBLK", "d", {Value("x"), Value(1), Value("x"), Value(2)}}, {"SSET", "z", {Value(1)}}},
         ""},
        {"dictionary cleared", {{"DBLK", "d", {Value("x"), Value(1)}}, {"DCLR", "d", {}}}, "d={};"},
        {"remove", {{"SSET", "a", {Value(1)}}, {"SSET", "b", {Value(2)}}, {"REM", "a", {}}}, "b=Int32 2;"},
        {"clear", {{"SSET", "a", {Value(1)}}, {"CLR", "", {}}, {"SSET", "b", {Value(2)}}}, "b=Int32 2;"},
        {"set replaces another kind", {{"SSET", "k", {Value(1)}}, {"LBLK", "k", {Value(2)}}}, "k=[Int32 2];"},
        {"set without its argument stops", {{"SSET", "x", {}}, {"SSET", "y", {Value(1)}}}, ""},
        {"unknown command is skipped", {{"ABCD", "k", {}}, {"SSET", "y", {Value(1)}}}, "y=Int32 1;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Replay(WriteFile(c.records)).keys, c.keys);
    }
}

TEST_F(JournalTest, ReadsAcrossChunkBoundaries) {
    std::vector<Record> records;
    // One value longer than a chunk forces a single field to be put together from more than one
    // read.
    records.push_back({"SSET", "big", {Value(std::string(HashedBufferedStream::ChunkSize + 1000, 'x'))}});
    for (int i = 0; i < 20000; ++i) {
        std::string key = "k";
        // The multiplier keeps the keys distinct while their length grows from k0 to k158372081,
        // so record sizes vary and chunk boundaries fall at different points inside a record.
        key += std::to_string(i * 7919);
        records.push_back({"SSET", key, {Value(i)}});
    }
    Bytes file = WriteFile(records);
    ASSERT_GT(file.size(), 3 * HashedBufferedStream::ChunkSize);
    fs.SetContents(path, file);
    auto journal = NewJournal();
    KeyValueStorageCollection space;
    ReplayReport report = journal->OpenRead()->ExecuteCommands(space);
    EXPECT_EQ(report.end, ReplayEnd::EndOfFile);
    // The key count alone could hide a lost record behind a repeated key, so the verified records
    // are counted too.
    EXPECT_EQ(report.recordsVerified, records.size());
    EXPECT_EQ(space.Count(), records.size());
    auto big = space.TryGetKeyValue<SingleValue>("big");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->Get().ToString()->size(), HashedBufferedStream::ChunkSize + 1000);
}

TEST_F(JournalTest, AppendingAfterReopeningContinuesTheNumbering) {
    auto journal = NewJournal();
    {
        auto writer = journal->OpenWrite(true);
        writer->AddCommand("SSET", "a", std::vector<Value>{Value(1)});
        writer->AddCommand("SSET", "b", std::vector<Value>{Value(2)});
        ASSERT_TRUE(writer->Dispose());
    }
    {
        auto writer = journal->OpenWrite(false);
        ASSERT_TRUE(writer);
        // The next record must be signed as number 2, following 0 and 1. Starting again at 0 would
        // make it fail its check on replay.
        EXPECT_EQ(journal->CommandNumber(), 2);
        // A value that cannot be encoded leaves the file and the numbering as they were.
        EXPECT_EQ(writer->AddCommand("SSET", "x", std::vector<Value>{Value(char16_t(0xD800))}),
                  AppendResult::CannotEncode);
        EXPECT_EQ(journal->CommandNumber(), 2);
        writer->AddCommand("SSET", "c", std::vector<Value>{Value(3)});
        ASSERT_TRUE(writer->Dispose());
    }
    Replayed r = Replay(fs.Contents(path));
    EXPECT_EQ(r.keys, "a=Int32 1;b=Int32 2;c=Int32 3;");
    EXPECT_EQ(r.report.recordsVerified, 3u);
}

TEST_F(JournalTest, OnlyOneAccessorAtATimeAndOnlyTheWriterAppends) {
    // The braces end the reader's life, which frees the journal for the writer opened further
    // down.
    auto journal = NewJournal();
    {
        auto reader = journal->OpenRead();
        ASSERT_TRUE(reader);
        EXPECT_FALSE(journal->OpenRead());
        EXPECT_FALSE(journal->OpenWrite(true));
        EXPECT_EQ(journal->AddCommand("SSET", "a", std::vector<Value>{Value(1)}), AppendResult::NotJournaled);
    }
    EXPECT_EQ(journal->AddCommand("SSET", "a", std::vector<Value>{Value(1)}), AppendResult::NotJournaled);
    // Neither opening a reader nor a refused append creates the file.
    EXPECT_FALSE(fs.HasFile(path));
    auto writer = journal->OpenWrite(true);
    ASSERT_TRUE(writer);
    EXPECT_FALSE(journal->OpenRead());
    EXPECT_EQ(journal->AddCommand("SSET", "a", std::vector<Value>{Value(1)}), AppendResult::Appended);
}

TEST_F(JournalTest, RewriteIsSyncedAndRenamedIntoPlace) {
    const Bytes old = WriteFile({{"SSET", "old", {Value(1)}}});
    // Drops the events of the first WriteFile, so the list below holds this rewrite alone.
    fs.ClearEvents();
    auto journal = NewJournal();
    {
        auto writer = journal->OpenWrite(true);
        writer->AddCommand("SSET", "new", std::vector<Value>{Value(2)});
        EXPECT_EQ(fs.Contents(path), old);  // untouched until the rename
        ASSERT_TRUE(writer->Dispose());
    }
    // The order is what protects the data. The temporary file is synced before the rename, so the
    // real name does not come to point at half-written bytes, and the folder is synced afterwards
    // to make the rename itself last.
    const std::vector<std::string> expected = {
        "open-write /data/Shared.storage.tmp", "sync /data/Shared.storage.tmp",
        "close /data/Shared.storage.tmp", "rename /data/Shared.storage.tmp /data/Shared.storage",
        "sync-dir /data"};
    EXPECT_EQ(fs.Events(), expected);
    EXPECT_EQ(Replay(fs.Contents(path)).keys, "new=Int32 2;");
    EXPECT_FALSE(fs.HasFile(path + ".tmp"));

    // A rewrite that is not finished leaves the file as it was.
    const Bytes current = fs.Contents(path);
    {
        auto writer = journal->OpenWrite(true);
        writer->AddCommand("SSET", "lost", std::vector<Value>{Value(3)});
    }
    EXPECT_EQ(fs.Contents(path), current);
    EXPECT_FALSE(fs.HasFile(path + ".tmp"));
}

TEST_F(JournalTest, AWriteFailureClosesTheJournal) {
    WriteFile({{"SSET", "a", {Value(1)}}});
    auto journal = NewJournal();
    auto writer = journal->OpenWrite(false);
    // The append succeeds because the record is still buffered; the failure armed after it strikes
    // when Flush writes it out.
    writer->AddCommand("SSET", "b", std::vector<Value>{Value(2)});
    fs.FailNextWrite(5);
    LogCapture log;
    EXPECT_FALSE(journal->Flush());
    EXPECT_TRUE(log.contains("injected short write to /data/Shared.storage"));
    EXPECT_FALSE(journal->IsWriterOpen());
    EXPECT_EQ(journal->AddCommand("SSET", "c", std::vector<Value>{Value(3)}), AppendResult::NotJournaled);
    // The failure closed the writer from inside the journal, and Dispose must report it instead of
    // claiming a complete file.
    EXPECT_FALSE(writer->Dispose());
    // The torn record is cut off by the end of the file; what came before still replays.
    Replayed r = Replay(fs.Contents(path));
    EXPECT_EQ(r.keys, "a=Int32 1;");
    EXPECT_EQ(r.report.end, ReplayEnd::CutOff);
}

TEST_F(JournalTest, AFailingRandomSourceFailsTheAppend) {
    auto journal = NewJournal();
    auto writer = journal->OpenWrite(true);
    // A record needs random bytes before it can be signed, so without them nothing can be
    // appended. The failed writer must not put its header-only file in place either, hence no file
    // at the end.
    random.SetFailing(true);
    LogCapture log;
    EXPECT_EQ(writer->AddCommand("SSET", "a", std::vector<Value>{Value(1)}), AppendResult::IoFailed);
    EXPECT_FALSE(writer->Dispose());
    EXPECT_FALSE(fs.HasFile(path));
}

}  // namespace
}  // namespace Tavlin::Core::Storage
