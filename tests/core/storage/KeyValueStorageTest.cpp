/*
 * Tests the process-wide key-value storage through its static calls, across pauses, restarts and
 * disk failures. A test configures the storage, the first use builds it by replaying and rewriting
 * the file, and later changes are appended and reach the disk on a flush or a pause. Restart
 * disposes the storage so that the next use replays the file again, while ReadBytes decodes the
 * same bytes apart from it. Failures and log captures have to be set up before the call that
 * triggers them, which is often the first use after a restart. The last fixture repeats the cycle
 * in a real folder.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "core/storage/KeyValueStorage.h"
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

const Bytes kHeader = Hex("4B 56 01 00");

// The storage is a single shared instance, so the fixture must leave neither an instance nor a
// configuration behind for the next test.
class KeyValueStorageTest : public ::testing::Test {
  protected:
    void SetUp() override { Configure(); }
    void TearDown() override {
        // Instance() builds a storage when there is none, so without this check the teardown would
        // create one just to dispose of it.
        if (KeyValueStorage::HasInstance()) KeyValueStorage::Instance().Dispose();
        KeyValueStorage::Configure({});
    }

    // The file system and random source are shared with the fixture, so a test can inspect files
    // and inject failures, and the files outlive a disposed storage.
    KeyValueStorageConfig Config() {
        KeyValueStorageConfig config;
        config.persistentDataPath = "/data";
        config.signingKey = TestKey();
        config.fileSystem = fs;
        config.random = random;
        config.timeZone = std::make_shared<FixedTimeZone>(0);
        return config;
    }
    void Configure() { KeyValueStorage::Configure(Config()); }

    // For pauses that must succeed. Tests that expect a failed rewrite call OnApplicationPaused
    // themselves.
    static void Pause() { EXPECT_TRUE(KeyValueStorage::Instance().OnApplicationPaused(true)); }
    // The next use builds a new storage that replays the file.
    static void Restart() { KeyValueStorage::Instance().Dispose(); }
    // After a Restart this call is what builds the storage, so the replay, the rewrite and their
    // log lines happen here.
    static std::string Keys() { return Describe(KeyValueStorage::GetKeySpace()); }

    // What a reader of these bytes would find.
    struct Replayed {
        std::string keys;
        ReplayReport report;
    };
    // Works on a scratch file system, because reading through the shared storage would rewrite the
    // file under test. The services are declared before the journal that points to them, so they
    // are destroyed after it.
    static Replayed ReadBytes(const Bytes& bytes) {
        MemoryFileSystem scratch;
        scratch.SetContents("/x/Shared.storage", bytes);
        FixedRandom salt;
        FixedTimeZone zone(0);
        Journal journal("/x/Shared.storage", TestKey(), {&scratch, &salt, &zone});
        KeyValueStorageCollection space;
        ReplayReport report = journal.OpenRead()->ExecuteCommands(space);
        return {Describe(space), report};
    }
    Bytes File() const { return fs->Contents(path); }
    // Counts records, not keys: setting one key twice gives 2 until a rewrite brings it down to 1.
    // The flush comes first because appended records may still be buffered.
    uint64_t RecordsOnDisk() {
        KeyValueStorage::Flush();
        return ReadBytes(File()).report.recordsVerified;
    }

    std::shared_ptr<MemoryFileSystem> fs = std::make_shared<MemoryFileSystem>();
    std::shared_ptr<FixedRandom> random = std::make_shared<FixedRandom>();
    const std::string path = "/data/Shared.storage";
};

TEST_F(KeyValueStorageTest, FirstUseWithoutAFileLeavesJustTheHeader) {
    // Even a read counts as first use, and the rewrite that goes with it creates the file.
    EXPECT_TRUE(KeyValueStorage::GetValue("param:sc", 0).Equals(0));
    EXPECT_EQ(File(), kHeader);
    EXPECT_EQ(KeyValueStorage::Instance().JournalPath(), path);
    EXPECT_TRUE(KeyValueStorage::Instance().IsJournaling());
}

TEST_F(KeyValueStorageTest, EveryKindSurvivesAPauseAndARestart) {
    KeyValueStorage::SetValue("param:sc", 3);
    KeyValueStorage::SetValue("ombr:us:ver", "rev-7");
    KeyValueStorage::SetValue("xp:lt", int64_t(1234567890123));
    KeyValueStorage::SetValue("b", true);
    KeyValueStorage::SetValue("c", u'\u20AC');
    KeyValueStorage::SetValue("f", 0.25f);
    KeyValueStorage::SetValue("g", -2.5);
    KeyValueStorage::SetValue("m", *Decimal::Parse("-12.50"));
    KeyValueStorage::SetValue("t", *DateTime::FromParts(2024, 3, 4, 5, 6, 7, 0, DateTimeKind::Local));
    KeyValueStorage::SetValue("u", std::numeric_limits<uint64_t>::max());
    const Value list[] = {Value(1), Value("x"), Value(int16_t(-3))};
    KeyValueStorage::SetList("list", list);
    KeyValueStorage::SetDictionary("dict", std::map<std::string, int32_t>{{"one", 1}, {"two", 2}});
    // Taken before the pause, so the bytes on disk and the restarted storage are both compared
    // with what memory held.
    const std::string before = Keys();
    Pause();

    // One record per key, numbered from 0.
    Replayed onDisk = ReadBytes(File());
    EXPECT_EQ(onDisk.keys, before);
    // Ten single values, one list and one dictionary make twelve.
    EXPECT_EQ(onDisk.report.recordsVerified, 12u);
    EXPECT_TRUE(onDisk.report.ReadToEnd());

    Restart();
    EXPECT_EQ(Keys(), before);
    int32_t sessions = KeyValueStorage::GetValue("param:sc", 0);
    int64_t closedAt = KeyValueStorage::GetValue("xp:lt", 0);
    EXPECT_EQ(sessions, 3);
    EXPECT_EQ(closedAt, 1234567890123);
    // The stored type comes back along with the number; an Int32 does not return as a wider
    // integer.
    EXPECT_EQ(KeyValueStorage::GetValue("param:sc", 0).GetTypeCode(), TypeCode::Int32);
}

TEST_F(KeyValueStorageTest, ChangesAreAppendedAndReplayedWithoutAPause) {
    KeyValueStorage::SetValue("k", 1);
    KeyValueStorage::SetValue("k", 2);
    // Both sets of k are on disk as separate records. The later one wins on replay, and the
    // rewrite at the start then keeps just the final value.
    EXPECT_EQ(RecordsOnDisk(), 2u);
    Restart();
    EXPECT_EQ(Keys(), "k=Int32 2;");
    EXPECT_EQ(RecordsOnDisk(), 1u);  // the start rewrote it
}

TEST_F(KeyValueStorageTest, ReadsGiveDefaultsForOtherKinds) {
    const Value one[] = {Value(1)};
    KeyValueStorage::SetList("l", one);
    KeyValueStorage::SetValue("n", 5);
    EXPECT_TRUE(KeyValueStorage::GetValue("l", 7).Equals(7));
    EXPECT_TRUE(KeyValueStorage::GetValue("absent", "d").Equals("d"));

    // A number is not a text: false, and no text.
    std::string text = "unchanged";
    // Text is not made from a number, and the output is cleared even though the call fails, so the
    // earlier contents are gone.
    EXPECT_FALSE(KeyValueStorage::TryGetValue("n", text));
    EXPECT_EQ(text, "");
    KeyValueStorage::SetValue("t", "words");
    EXPECT_TRUE(KeyValueStorage::TryGetValue("t", text));
    EXPECT_EQ(text, "words");
    int32_t i = 0;
    EXPECT_TRUE(KeyValueStorage::TryGetValue("n", i));
    EXPECT_EQ(i, 5);
    // Asking for an Int32 as int64_t finds the key and returns true, but the value is not widened:
    // the 9 is replaced by 0. Callers need to ask for the type that was stored.
    int64_t wide = 9;
    EXPECT_TRUE(KeyValueStorage::TryGetValue("n", wide));
    EXPECT_EQ(wide, 0);
    EXPECT_FALSE(KeyValueStorage::TryGetValue("l", i));
    EXPECT_FALSE(KeyValueStorage::TryGetValue("absent", i));

    std::shared_ptr<ListValue> list;
    std::shared_ptr<SingleValue> single;
    EXPECT_TRUE(KeyValueStorage::TryGetKeyValue("l", list));
    // The key exists but holds a list, and asking for another kind counts as not found.
    EXPECT_FALSE(KeyValueStorage::TryGetKeyValue("l", single));
    EXPECT_FALSE(list == nullptr);
    EXPECT_TRUE(KeyValueStorage::Contains("n"));
    EXPECT_FALSE(KeyValueStorage::Contains("absent"));
    // At is the strict lookup: a missing key throws instead of giving a default.
    EXPECT_THROW(KeyValueStorage::GetKeySpace().At("absent"), std::out_of_range);
}

TEST_F(KeyValueStorageTest, RemoveJournalsOnlyPresentKeysAndClearAlwaysJournals) {
    EXPECT_EQ(RecordsOnDisk(), 0u);
    KeyValueStorage::Remove("absent");
    EXPECT_EQ(RecordsOnDisk(), 0u);
    // Clearing an empty storage still writes a record, unlike removing a key that is absent. With
    // two sets and one real removal that makes 4.
    KeyValueStorage::Clear();
    EXPECT_EQ(RecordsOnDisk(), 1u);
    KeyValueStorage::SetValue("a", 1);
    KeyValueStorage::SetValue("b", 2);
    KeyValueStorage::Remove("a");
    EXPECT_EQ(RecordsOnDisk(), 4u);
    Restart();
    EXPECT_EQ(Keys(), "b=Int32 2;");
}

TEST_F(KeyValueStorageTest, ListChangesReplayAfterARestart) {
    const Value start[] = {Value(1), Value(2)};
    auto list = KeyValueStorage::SetList("l", start);
    const uint64_t base = RecordsOnDisk();

    // Failures are checked first: nothing is journaled or changed.
    EXPECT_FALSE(list->Insert(3, Value(0)));
    EXPECT_FALSE(list->RemoveAt(2));
    EXPECT_FALSE(list->SetAt(-1, Value(0)));
    EXPECT_FALSE(list->Add(Value(Text())));
    EXPECT_EQ(RecordsOnDisk(), base);

    // [1, 2] becomes [9, 2], then [9, 5, 2]; removing 7 finds nothing.
    EXPECT_TRUE(list->SetAt(0, Value(9)));  // replaces, the list keeps its length
    EXPECT_EQ(list->Count(), 2u);
    EXPECT_TRUE(list->Insert(1, Value(5)));
    EXPECT_FALSE(list->Remove(Value(7)));  // still journaled
    // Three calls make four records: the insert and the removal write one each, and replacing an
    // item takes two.
    EXPECT_EQ(RecordsOnDisk(), base + 4);
    EXPECT_EQ(Describe(KeyValueStorage::GetKeySpace()), "l=[Int32 9, Int32 5, Int32 2];");
    Restart();
    EXPECT_EQ(Keys(), "l=[Int32 9, Int32 5, Int32 2];");

    // The handle from before the restart belongs to the disposed storage, so the list has to be
    // fetched again for changes to reach the journal.
    KeyValueStorage::TryGetKeyValue("l", list);
    list->Clear();
    list->Add(Value(3));
    KeyValueStorage::SetValue("after", 1);
    Restart();
    EXPECT_EQ(Keys(), "after=Int32 1;l=[Int32 3];");
}

TEST_F(KeyValueStorageTest, DictionaryChangesJournalOnlyRealChanges) {
    const Value flat[] = {Value("a"), Value(1), Value("b"), Value(2)};
    auto dict = KeyValueStorage::SetDictionary("d", flat);
    const uint64_t base = RecordsOnDisk();
    // Adding a name with the value it already has succeeds without a record, adding it with
    // another value is refused, and setting an equal value is a success that writes nothing. That
    // is why the count still equals base.
    EXPECT_TRUE(dict->Add("a", Value(1)));
    EXPECT_FALSE(dict->Add("a", Value(5)));
    EXPECT_FALSE(dict->Remove("zz"));
    EXPECT_TRUE(dict->Set("b", Value(2)));
    EXPECT_EQ(RecordsOnDisk(), base);
    EXPECT_TRUE(dict->Set("a", Value(5)));
    EXPECT_TRUE(dict->Remove("b"));
    EXPECT_TRUE(dict->Add("c", Value("x")));
    EXPECT_EQ(RecordsOnDisk(), base + 3);
    EXPECT_EQ(dict->Get<int32_t>("a"), 5);
    EXPECT_EQ(dict->Get<int32_t>("absent", 4), 4);
    // The value is an Int32 and the typed getter does not widen it. A wrong type throws, while an
    // absent name gives the default.
    EXPECT_THROW(dict->Get<int64_t>("a"), ValueConversionError);
    Restart();
    EXPECT_EQ(Keys(), "d={a: Int32 5, c: String \"x\"};");

    // A repeated name makes the whole dictionary invalid. It is refused before the stored one is
    // replaced, so d keeps its earlier contents.
    const Value repeated[] = {Value("a"), Value(1), Value("a"), Value(2)};
    LogCapture log;
    EXPECT_FALSE(KeyValueStorage::SetDictionary("d", repeated));
    EXPECT_TRUE(log.contains("the dictionary for d cannot be stored"));
    EXPECT_EQ(Keys(), "d={a: Int32 5, c: String \"x\"};");
}

TEST_F(KeyValueStorageTest, ValuesThatCannotBeJournaledChangeNothing) {
    KeyValueStorage::SetValue("k", 1);
    LogCapture log;
    // The check comes before the change, so k keeps its 1 instead of being lost to a value that
    // could not be written.
    EXPECT_FALSE(KeyValueStorage::SetValue("k", Value(Text())));
    EXPECT_FALSE(KeyValueStorage::SetValue("x", Value(char16_t(0xD800))));
    // One bad item refuses the whole list, and no shorter list is stored.
    const Value bad[] = {Value(1), Value(Text())};
    EXPECT_FALSE(KeyValueStorage::SetList("l", bad));
    EXPECT_EQ(Keys(), "k=Int32 1;");
    EXPECT_TRUE(log.contains("cannot be stored"));
}

TEST_F(KeyValueStorageTest, ReplacedAndRemovedEntriesAreDetached) {
    const Value one[] = {Value(1)}, two[] = {Value(2)};
    // Setting a key again puts a new entry in its place. The old handle still works as an object
    // but no longer reaches the key space or the journal.
    auto first = KeyValueStorage::SetList("l", one);
    auto second = KeyValueStorage::SetList("l", two);
    EXPECT_FALSE(first->IsAttached());
    const uint64_t base = RecordsOnDisk();
    first->Add(Value(9));  // changes only the detached copy
    EXPECT_EQ(RecordsOnDisk(), base);

    auto single = KeyValueStorage::SetValue("s", 1);
    EXPECT_TRUE(single->Remove());
    EXPECT_FALSE(single->IsAttached());
    // The first Remove detached the entry, so a second one has nothing to remove and says so.
    EXPECT_FALSE(single->Remove());
    // An entry can also be removed through its own object, without naming its key.
    EXPECT_TRUE(KeyValueStorage::Instance().Remove(*second));
    Restart();
    EXPECT_EQ(Keys(), "");
}

TEST_F(KeyValueStorageTest, BeforeFlushedSubscribersWriteBeforeTheFlush) {
    // Builds the storage up front, so the flush below is not also the first use.
    KeyValueStorage::Instance();
    // The subscriber stores a value in the middle of a flush. The event is static and outlives the
    // storage, so it must be unsubscribed or it would write "late" during later tests.
    const uint64_t token =
        KeyValueStorage::OnBeforeFlushed.Subscribe([] { KeyValueStorage::SetValue("late", 1); });
    EXPECT_TRUE(KeyValueStorage::Flush());
    KeyValueStorage::OnBeforeFlushed.Unsubscribe(token);
    EXPECT_FALSE(KeyValueStorage::OnBeforeFlushed.HasSubscribers());
    // Looks at the synced bytes, which shows that the late record was part of this very flush and
    // not left in a buffer.
    EXPECT_EQ(ReadBytes(fs->SyncedContents(path)).keys, "late=Int32 1;");
}

TEST_F(KeyValueStorageTest, InterruptedRewriteLeavesTheOldFileWhole) {
    KeyValueStorage::SetValue("a", 1);
    Pause();
    KeyValueStorage::SetValue("b", 2);
    ASSERT_TRUE(KeyValueStorage::Flush());
    const Bytes old = File();

    // The crash falls between writing the temporary file and renaming it, the point at which both
    // files exist.
    fs->CrashBeforeRename();
    LogCapture log;
    EXPECT_FALSE(KeyValueStorage::Instance().OnApplicationPaused(true));
    // The storage is disposed while the file system is still down, and the file system is brought
    // back afterwards, as after a real crash where nothing more could be saved.
    Restart();
    fs->Restart();

    // The files are examined before Keys() is called, because that call starts a new storage,
    // which replays the old file and removes the temporary one.
    EXPECT_EQ(File(), old);
    EXPECT_TRUE(fs->HasFile(path + ".tmp"));
    EXPECT_EQ(Keys(), "a=Int32 1;b=Int32 2;");
    EXPECT_FALSE(fs->HasFile(path + ".tmp"));
}

TEST_F(KeyValueStorageTest, ARewriteThatCannotStartKeepsTheKeySpaceInMemory) {
    // Armed before the first use, since building the storage already needs to open the temporary
    // file.
    fs->FailOpenWrite(path + ".tmp");
    LogCapture log;
    KeyValueStorage::SetValue("a", 1);
    EXPECT_TRUE(log.contains("cannot rewrite /data/Shared.storage"));
    EXPECT_FALSE(KeyValueStorage::Instance().IsJournaling());
    EXPECT_FALSE(KeyValueStorage::Flush());
    EXPECT_TRUE(KeyValueStorage::GetValue("a", 0).Equals(1));
    EXPECT_FALSE(KeyValueStorage::Instance().OnApplicationPaused(true));

    fs->ClearFailOpenWrite();
    KeyValueStorage::SetValue("b", 2);
    // The pause writes the whole key space from memory, so it saves a as well, although a was set
    // while nothing could be journaled.
    Pause();
    EXPECT_TRUE(KeyValueStorage::Instance().IsJournaling());
    Restart();
    EXPECT_EQ(Keys(), "a=Int32 1;b=Int32 2;");
}

TEST_F(KeyValueStorageTest, AFailedAppendIsRepairedByThePause) {
    // The first set also builds the storage. Arming the failure before it would hit the start-up
    // rewrite instead of the append.
    KeyValueStorage::SetValue("a", 1);
    fs->FailNextWrite(3);
    LogCapture log;
    EXPECT_FALSE(KeyValueStorage::Flush());
    EXPECT_FALSE(KeyValueStorage::Instance().IsJournaling());
    // Stored in memory alone, because journaling stopped with the failed flush; the pause then
    // writes both keys to a new file.
    KeyValueStorage::SetValue("b", 2);
    Pause();
    Restart();
    EXPECT_EQ(Keys(), "a=Int32 1;b=Int32 2;");
}

TEST_F(KeyValueStorageTest, ADamagedFileIsReplayedUpToTheDamageAndKeptAside) {
    KeyValueStorage::SetValue("a", 1);
    KeyValueStorage::SetValue("b", 2);
    KeyValueStorage::SetValue("c", 3);
    Pause();
    // Disposing first means that no live storage holds the file while it is damaged, and that the
    // next use reads the damaged bytes.
    Restart();
    Bytes damaged = File();
    // One-letter keys with Int32 values give records of equal length, so a third of the bytes
    // after the header is one record.
    const size_t record = (damaged.size() - kHeader.size()) / 3;
    // Byte 5 of the record is the second S of SSET. It becomes R, which still parses as text, so
    // the signature is what gives the change away.
    damaged[kHeader.size() + record + 5] ^= 0x01;  // inside b's record
    fs->SetContents(path, damaged);

    LogCapture log;
    EXPECT_EQ(Keys(), "a=Int32 1;");
    EXPECT_EQ(KeyValueStorage::Instance().LastReplay().end, ReplayEnd::Stopped);
    EXPECT_TRUE(log.contains("ended early"));
    // The damaged bytes are saved before the rewrite replaces them with the part that could be
    // read; b and c would otherwise be gone for good.
    EXPECT_EQ(fs->Contents(path + ".bad"), damaged);
    Replayed rewritten = ReadBytes(File());
    EXPECT_EQ(rewritten.keys, "a=Int32 1;");
    EXPECT_TRUE(rewritten.report.ReadToEnd());
}

TEST_F(KeyValueStorageTest, AFullDiskKeepsTheWholeOldFileTakingChanges) {
    KeyValueStorage::SetValue("a", 1);
    KeyValueStorage::SetValue("a", 2);
    Pause();
    KeyValueStorage::SetValue("b", 2);
    ASSERT_TRUE(KeyValueStorage::Flush());
    // The file now holds two records, one from the pause and one appended. Reading it here does
    // not start a storage, so this is the state before the start-up rewrite.
    Restart();
    const Bytes old = File();

    // The start-up rewrite meets a full disk: the old file stays and takes the changes.
    fs->FailNextWrite(0);
    LogCapture log;
    EXPECT_EQ(Keys(), "a=Int32 2;b=Int32 2;");
    EXPECT_TRUE(log.contains("the old file is kept"));
    EXPECT_TRUE(log.contains("appending to /data/Shared.storage as it is"));
    // The replay read the old file to its end, so new records can continue its numbering even
    // though it could not be rewritten.
    EXPECT_TRUE(KeyValueStorage::Instance().IsJournaling());
    EXPECT_EQ(File(), old);
    KeyValueStorage::SetValue("c", 3);
    EXPECT_TRUE(KeyValueStorage::Flush());

    // So does a pause whose rewrite fails.
    fs->FailNextWrite(0);
    // The pause reports that its rewrite failed, yet journaling goes on with the old file and
    // nothing set so far is lost.
    EXPECT_FALSE(KeyValueStorage::Instance().OnApplicationPaused(true));
    EXPECT_TRUE(KeyValueStorage::Instance().IsJournaling());
    KeyValueStorage::SetValue("d", 4);
    EXPECT_TRUE(KeyValueStorage::Flush());
    Replayed appended = ReadBytes(fs->SyncedContents(path));
    EXPECT_EQ(appended.keys, "a=Int32 2;b=Int32 2;c=Int32 3;d=Int32 4;");
    EXPECT_TRUE(appended.report.ReadToEnd());

    // The next pause with room rewrites it.
    Pause();
    // Four keys, one record each: the rewrite also dropped what had been appended along the way.
    EXPECT_EQ(RecordsOnDisk(), 4u);
    Restart();
    EXPECT_EQ(Keys(), "a=Int32 2;b=Int32 2;c=Int32 3;d=Int32 4;");
    // A full disk is not damage, so no copy was put aside.
    EXPECT_FALSE(fs->HasFile(path + ".bad"));
}

TEST_F(KeyValueStorageTest, ADamagedFileIsNotAppendedToWhenItCannotBeRewritten) {
    KeyValueStorage::SetValue("a", 1);
    KeyValueStorage::SetValue("b", 2);
    Pause();
    Restart();
    Bytes damaged = File();
    // The last byte lies outside the signature, but a wrong end marker still makes b's record
    // invalid.
    damaged.back() ^= 0x01;  // b's end marker
    fs->SetContents(path, damaged);

    fs->FailOpenWrite(path + ".tmp");
    EXPECT_EQ(Keys(), "a=Int32 1;");
    // The replay stopped inside this file, so a record appended behind the damage would be out of
    // reach of the next replay. Changes stay in memory instead until a rewrite succeeds.
    EXPECT_FALSE(KeyValueStorage::Instance().IsJournaling());
    KeyValueStorage::SetValue("c", 3);
    EXPECT_FALSE(KeyValueStorage::Flush());
    EXPECT_EQ(File(), damaged);
    fs->ClearFailOpenWrite();
    // With the temporary file available again the pause writes a and c. b is missing because the
    // replay could not recover it.
    Pause();
    Restart();
    EXPECT_EQ(Keys(), "a=Int32 1;c=Int32 3;");
}

TEST_F(KeyValueStorageTest, ADamagedLastRecordIsKeptAsideLikeAnyOther) {
    KeyValueStorage::SetValue("a", 1);
    KeyValueStorage::SetValue("b", 2);
    Pause();
    Restart();
    Bytes damaged = File();
    const size_t record = (damaged.size() - kHeader.size()) / 2;
    // Offset 2 in the record follows the start marker and the field count. No good record comes
    // after b, which makes this the case that could be mistaken for a normal end.
    damaged[kHeader.size() + record + 2] = 0x00;  // b's first field marker
    fs->SetContents(path, damaged);

    LogCapture log;
    EXPECT_EQ(Keys(), "a=Int32 1;");
    EXPECT_EQ(KeyValueStorage::Instance().LastReplay().end, ReplayEnd::Stopped);
    // The start of b's record, 4 + 49 = 53.
    EXPECT_EQ(KeyValueStorage::Instance().LastReplay().stopOffset, kHeader.size() + record);
    EXPECT_TRUE(log.contains("ended early"));
    EXPECT_EQ(fs->Contents(path + ".bad"), damaged);
}

// Records of an unknown version are not read, so the storage starts empty. The old bytes go to the
// .bad file, where a build that understands them could still find them.
TEST_F(KeyValueStorageTest, AFileOfAnotherVersionIsReplacedButKept) {
    const Bytes future = Hex("4B 56 02 00 26 00");
    fs->SetContents(path, future);
    LogCapture log;
    EXPECT_EQ(Keys(), "");
    EXPECT_EQ(File(), kHeader);
    EXPECT_EQ(fs->Contents(path + ".bad"), future);
}

TEST_F(KeyValueStorageTest, ALeftoverTemporaryFileIsIgnoredAndRemoved) {
    KeyValueStorage::SetValue("a", 1);
    Pause();
    Restart();
    // A header and the start of a record, as an interrupted rewrite would leave it. The finished
    // file is the one replayed, so a survives.
    fs->SetContents(path + ".tmp", Hex("4B 56 01 00 26 03"));
    LogCapture log;
    EXPECT_EQ(Keys(), "a=Int32 1;");
    EXPECT_FALSE(fs->HasFile(path + ".tmp"));
}

TEST_F(KeyValueStorageTest, PausesReachTheStorageThroughItsSubscription) {
    std::function<void(bool)> handler;
    bool unsubscribed = false;
    KeyValueStorageConfig config = Config();
    // Stands in for the platform's pause event: it keeps the handler for the test to call and
    // returns the function that ends the subscription. Both lambdas refer to locals, so the
    // storage has to be disposed before the test returns.
    config.subscribeToPause = [&](std::function<void(bool)> h) {
        handler = std::move(h);
        return std::function<void()>([&] { unsubscribed = true; });
    };
    KeyValueStorage::Configure(config);
    KeyValueStorage::SetValue("a", 1);
    KeyValueStorage::SetValue("a", 2);
    ASSERT_TRUE(handler);
    // false means the application resumes, which must not rewrite the file, so both records for a
    // stay. The pause that follows reduces them to one.
    handler(false);
    EXPECT_EQ(RecordsOnDisk(), 2u);
    handler(true);
    EXPECT_EQ(RecordsOnDisk(), 1u);
    Restart();
    EXPECT_TRUE(unsubscribed);
}

// Returns canned answers. In the cases below an answer is a success flag, a path and an error
// text, and an empty path on success means there is no such folder.
class FakeFolders final : public IStorageFolders {
  public:
    Answer external, internal;
    Answer GetExternalStoragePath() override { return external; }
    Answer GetInternalStoragePath() override { return internal; }
};

TEST_F(KeyValueStorageTest, TheFolderIsInternalUnlessOnlyTheExternalOneHasAFile) {
    struct Case {
        const char* name;
        IStorageFolders::Answer external, internal;
        bool externalFile, internalFile;
        const char* chosen;
        const char* logged;
    };
    // An existing external file is kept in use when the internal folder has none; otherwise
    // internal wins, even with files in both. Without an internal folder, or after a platform
    // error, the configured data path is used, whatever files exist elsewhere.
    const Case cases[] = {
        {"only external file",
         {true, "/ext", ""},
         {true, "/int", ""},
         true,
         false,
         "/ext/Shared.storage",
         "KVS external found. Continue using it."},
        {"both files",
         {true, "/ext", ""},
         {true, "/int", ""},
         true,
         true,
         "/int/Shared.storage",
         "KVS External and Internal found. Always prefer Internal."},
        {"only internal file",
         {true, "/ext", ""},
         {true, "/int", ""},
         false,
         true,
         "/int/Shared.storage",
         "KVS no save file found. Create one in internal."},
        {"no file",
         {true, "/ext", ""},
         {true, "/int", ""},
         false,
         false,
         "/int/Shared.storage",
         "KVS Internal [/int/Shared.storage] found: False"},
        {"no internal folder",
         {true, "/ext", ""},
         {true, "", ""},
         false,
         false,
         "/data/Shared.storage",
         "KVS External [/ext/Shared.storage] found: False"},
        {"platform error",
         {false, "", "no plug-in"},
         {true, "/int", ""},
         true,
         true,
         "/data/Shared.storage",
         "no plug-in"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaced before Config() copies the pointer, so files from the previous case cannot
        // influence the choice.
        fs = std::make_shared<MemoryFileSystem>();
        if (c.externalFile) fs->SetContents("/ext/Shared.storage", kHeader);
        if (c.internalFile) fs->SetContents("/int/Shared.storage", kHeader);
        auto folders = std::make_shared<FakeFolders>();
        folders->external = c.external;
        folders->internal = c.internal;
        KeyValueStorageConfig config = Config();
        config.storageFolders = folders;
        KeyValueStorage::Configure(config);
        // The folder is chosen and logged when the storage is built, so the capture has to be in
        // place before the first set.
        LogCapture log;
        KeyValueStorage::SetValue("k", 1);
        Pause();
        EXPECT_EQ(KeyValueStorage::Instance().JournalPath(), c.chosen);
        EXPECT_TRUE(log.contains(c.logged));
        EXPECT_EQ(ReadBytes(fs->Contents(c.chosen)).keys, "k=Int32 1;");
        if (c.externalFile && std::string(c.chosen) != "/ext/Shared.storage") {
            // A file in a folder that was not chosen is neither moved nor deleted.
            EXPECT_EQ(fs->Contents("/ext/Shared.storage"), kHeader);  // left untouched
        }
        // Ends this case's storage so that the next one is built from its own configuration.
        Restart();
    }
}

// No file system, random source or signing key is configured here, so the storage runs on its own
// defaults against the real disk.
class KeyValueStorageOnDiskTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep parallel runs out of each other's folders. It is
        // still emptied first, because an earlier run may have had the same id.
        folder = std::filesystem::temp_directory_path() /
                 ("hf-storage-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder);
        KeyValueStorageConfig config;
        config.persistentDataPath = (folder / "data").string();  // created on first use
        config.timeZone = std::make_shared<FixedTimeZone>(0);
        KeyValueStorage::Configure(config);
    }
    void TearDown() override {
        // The storage is disposed before its folder is deleted, so it is not left working on files
        // that have gone.
        if (KeyValueStorage::HasInstance()) KeyValueStorage::Instance().Dispose();
        KeyValueStorage::Configure({});
        std::filesystem::remove_all(folder);
    }
    std::filesystem::path folder;
};

TEST_F(KeyValueStorageOnDiskTest, SurvivesRestartsInARealFolder) {
    for (int session = 1; session <= 3; ++session) {
        int32_t count = KeyValueStorage::GetValue("param:sc", 0);
        // The count read is the one the previous session stored: 0, 1 and 2 in turn.
        EXPECT_EQ(count, session - 1);
        KeyValueStorage::SetValue("param:sc", count + 1);
        KeyValueStorage::SetValue("ombr:us:curr", "{\"s\":" + std::to_string(session) + "}");
        // Sessions 1 and 3 end with a pause, which rewrites the file, and session 2 with a plain
        // flush, which appends. The next session must find the values either way.
        if (session % 2)
            EXPECT_TRUE(KeyValueStorage::Instance().OnApplicationPaused(true));
        else
            EXPECT_TRUE(KeyValueStorage::Flush());
        KeyValueStorage::Instance().Dispose();
    }
    std::string text;
    // The third session was disposed, so this read builds a fourth storage and comes from the
    // file, not from memory.
    EXPECT_TRUE(KeyValueStorage::TryGetValue("ombr:us:curr", text));
    EXPECT_EQ(text, "{\"s\":3}");
    EXPECT_TRUE(std::filesystem::exists(folder / "data" / "Shared.storage"));
    EXPECT_FALSE(std::filesystem::exists(folder / "data" / "Shared.storage.tmp"));
}

}  // namespace
}  // namespace Tavlin::Core::Storage
