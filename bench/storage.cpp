// Journaled key-value storage over 100,000 records in a temporary folder: replay of the journal,
// appends of single values and one rewrite of the key space. The references run in the same
// process: OpenSSL's EVP_MAC HMAC-SHA1 over the same signed bytes (one context, re-initialised
// per record), and a SQLite table (WAL, synchronous=NORMAL) written the same way and scanned into
// a vector and into a hash map. Every benchmark runs 5 times; the summary uses the medians.
#include <benchmark/benchmark.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/storage/KeyValueStorage.h"
#include "core/storage/ValueEncoding.h"
#include "engine/Log.h"

#if HF_HAVE_SQLITE3
#include <sqlite3.h>
#endif

namespace {

using namespace Tavlin::Core::Storage;

// Several loops lean on this value. It must stay a multiple of 1000 or WriteRows leaves its last
// batch uncommitted, must share no factor with the 7919 in KeyOf or keys repeat, and must fit in
// 24 bits because the HMAC loops write the fourth byte of the record number as 0.
constexpr int kRecords = 100000;

// The process id keeps two runs at the same time out of each other's files. Each user takes its
// own subfolder, and main deletes the whole tree at the end.
std::filesystem::path Folder() {
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("hf-bench-storage-" + std::to_string(::getpid()));
    return folder;
}

// Gives every i below kRecords a different key in scattered order: 7919 is prime and does not
// divide 100000, so the products modulo kRecords are a permutation. For example 0, 1 and 13 give
// user:0, user:7919 and user:2947 (102947 % 100000). The 64-bit product keeps larger record counts
// from overflowing an int.
std::string KeyOf(int i) {
    return "user:" + std::to_string((static_cast<int64_t>(i) * 7919) % kRecords);
}

// Starts from an empty folder. The order matters: the current instance is disposed of before files
// are deleted and before the new configuration is set. Only the path is set, so the signing key
// stays at the default that BM_Replay passes to its own Journal.
void UseStorageIn(const std::filesystem::path& folder) {
    if (KeyValueStorage::HasInstance()) KeyValueStorage::Instance().Dispose();
    std::filesystem::remove_all(folder);
    KeyValueStorageConfig config;
    config.persistentDataPath = folder.string();
    KeyValueStorage::Configure(config);
}

// A journal of kRecords single values, written once.
const std::string& JournalFile() {
    // The library calls a benchmark function many times, for calibration and for repetitions; the
    // function-local static makes the file once for all of them. Its subfolder is not shared, so
    // UseStorageIn calls for other benchmarks leave it in place.
    static const std::string path = [] {
        const auto folder = Folder() / "replay";
        UseStorageIn(folder);
        for (int i = 0; i < kRecords; ++i) KeyValueStorage::SetValue(KeyOf(i), i);
        KeyValueStorage::Flush();
        // The storage is disposed of before the path is handed out, because BM_Replay opens the
        // same file through a Journal of its own.
        KeyValueStorage::Instance().Dispose();
        return (folder / JournalFileName).string();
    }();
    return path;
}

void BM_Replay(benchmark::State& state) {
    const std::string& path = JournalFile();
    // Declared outside the loop because each journal receives a pointer to it, so it has to
    // outlive them all.
    SystemTimeZone zone;
    for (auto _ : state) {
        Journal journal(path, KeyValueStorageConfig::DefaultSigningKey(),
                        {RealFileSystem().get(), SystemRandom().get(), &zone});
        auto space = std::make_unique<KeyValueStorageCollection>(&journal);
        ReplayReport report = journal.OpenRead()->ExecuteCommands(*space);
        // The key count can equal the record count only because KeyOf never repeats a key; a
        // repeated one would overwrite its earlier value and leave fewer keys than records.
        if (report.recordsVerified != kRecords || space->Count() != kRecords)
            state.SkipWithError("replay incomplete");
        // Freeing 100,000 entries is not part of a replay, so it happens off the clock. The
        // collection holds a pointer to the journal and therefore goes first; the journal itself
        // is destroyed at the end of the loop body, with the clock running.
        state.PauseTiming();
        space.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The signed bytes of the records: marker to last salt byte (the record number follows).
const std::vector<std::vector<uint8_t>>& SignedRecords() {
    // Built once and shared, so BM_EvpMacHmac and BM_JournalHmac hash identical bytes. Both fetch
    // it ahead of their loops, which keeps the encoding out of the timings.
    static const std::vector<std::vector<uint8_t>> records = [] {
        std::vector<std::vector<uint8_t>> out(kRecords);
        SystemTimeZone zone;
        for (int i = 0; i < kRecords; ++i) {
            auto& r = out[i];
            r.push_back(RecordMarker);
            BinaryReaderExtensions::WriteCompressedInt32(r, 3);
            WriteTextField(Command::Single::Set, r);
            WriteTextField(KeyOf(i), r);
            WriteValueField(Value(i), zone, r);
            r.push_back(SaltMarker);
            // A constant filler does for the salt here: the work of an HMAC depends on the length
            // of its input, not on the byte values.
            r.insert(r.end(), SaltSize, 0x5A);
        }
        return out;
    }();
    return records;
}

// The reference: raw EVP_MAC HMAC-SHA1, one context keyed once and re-initialised per record.
void BM_EvpMacHmac(benchmark::State& state) {
    const auto& records = SignedRecords();
    const std::vector<uint8_t> key = KeyValueStorageConfig::DefaultSigningKey();
    EVP_MAC* mac = EVP_MAC_fetch(nullptr, "HMAC", nullptr);
    EVP_MAC_CTX* ctx = EVP_MAC_CTX_new(mac);
    // A writable array, since the parameter constructor takes a non-const pointer; the size 0
    // passed with it makes OpenSSL measure the string itself.
    char digest[] = "SHA1";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                           OSSL_PARAM_construct_end()};
    EVP_MAC_init(ctx, key.data(), key.size(), params);
    for (auto _ : state) {
        uint8_t sum = 0;
        for (int i = 0; i < kRecords; ++i) {
            // The record number in little-endian order: 99999 is 0x01869F and becomes 9F 86 01 00.
            const uint8_t number[4] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8),
                                       static_cast<uint8_t>(i >> 16), 0};
            uint8_t out[20];
            size_t length = 0;
            // A null key restarts the context with the key set before the loop, so the key setup
            // is not paid again for each record.
            EVP_MAC_init(ctx, nullptr, 0, nullptr);
            EVP_MAC_update(ctx, records[i].data(), records[i].size());
            EVP_MAC_update(ctx, number, sizeof number);
            EVP_MAC_final(ctx, out, &length, sizeof out);
            // Folding one byte of each result into a value that is then handed to DoNotOptimize
            // keeps the compiler from dropping the work.
            sum ^= out[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    EVP_MAC_CTX_free(ctx);
    EVP_MAC_free(mac);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The journal's own HMAC over the same bytes (for the breakdown; not a reference).
void BM_JournalHmac(benchmark::State& state) {
    // The loop mirrors BM_EvpMacHmac step by step, with the same records, number bytes and
    // folding, so the difference between the two figures comes from the HMAC implementation.
    // Change both together.
    const auto& records = SignedRecords();
    auto hmac = MakeHmacSha1(KeyValueStorageConfig::DefaultSigningKey());
    for (auto _ : state) {
        uint8_t sum = 0;
        for (int i = 0; i < kRecords; ++i) {
            const uint8_t number[4] = {static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8),
                                       static_cast<uint8_t>(i >> 16), 0};
            hmac->Reset();
            hmac->Update(records[i]);
            hmac->Update(number);
            sum ^= hmac->Final()[0];
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_Append(benchmark::State& state) {
    // Keys are made up front so that building strings does not count as append time.
    std::vector<std::string> keys;
    for (int i = 0; i < kRecords; ++i) keys.push_back(KeyOf(i));
    for (auto _ : state) {
        state.PauseTiming();
        UseStorageIn(Folder() / "append");
        // Asking for the instance while the clock is stopped keeps the storage's first-use setup
        // out of the append figure.
        KeyValueStorage::Instance();
        state.ResumeTiming();
        for (int i = 0; i < kRecords; ++i) KeyValueStorage::SetValue(keys[i], i);
        // The flush is inside the timed part, so writes still held back by the storage are counted
        // too.
        if (!KeyValueStorage::Flush()) state.SkipWithError("flush failed");
    }
    KeyValueStorage::Instance().Dispose();
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The rewrite a pause makes: flush, rewrite beside the file, sync, rename, reopen.
void BM_Rewrite(benchmark::State& state) {
    UseStorageIn(Folder() / "rewrite");
    // Filling happens once, ahead of the loop. Nothing changes the values between iterations, so
    // each one rewrites the same kRecords keys.
    for (int i = 0; i < kRecords; ++i) KeyValueStorage::SetValue(KeyOf(i), i);
    for (auto _ : state) {
        if (!KeyValueStorage::Instance().OnApplicationPaused(true)) state.SkipWithError("rewrite failed");
    }
    KeyValueStorage::Instance().Dispose();
    state.SetItemsProcessed(state.iterations() * kRecords);
}

#if HF_HAVE_SQLITE3
// Owns one connection. Statements must be finalized before it goes out of scope, because
// sqlite3_close refuses to close a connection that still has some. IF NOT EXISTS lets the same
// constructor serve an empty folder and the filled file that SqliteScan reopens.
struct Db {
    sqlite3* db = nullptr;
    explicit Db(const std::string& path) {
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "CREATE TABLE IF NOT EXISTS kv (key TEXT PRIMARY KEY, value BLOB)", nullptr, nullptr,
                     nullptr);
    }
    ~Db() { sqlite3_close(db); }
};

void WriteRows(Db& d, const std::vector<std::string>& keys) {
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(d.db, "INSERT OR REPLACE INTO kv (key, value) VALUES (?, ?)", -1, &insert, nullptr);
    for (int i = 0; i < kRecords; ++i) {
        // Rows go in transactions of 1000: BEGIN at 0, 1000, 2000 and so on, COMMIT at 999, 1999
        // up to 99999, which makes 100 commits.
        if (i % 1000 == 0) sqlite3_exec(d.db, "BEGIN", nullptr, nullptr, nullptr);
        // SQLITE_STATIC tells SQLite not to copy the text, so the caller's keys must stay alive
        // and unchanged while the statement uses them.
        sqlite3_bind_text(insert, 1, keys[i].data(), static_cast<int>(keys[i].size()), SQLITE_STATIC);
        sqlite3_bind_int(insert, 2, i);
        sqlite3_step(insert);
        // A stepped statement has to be reset before new values can be bound to it.
        sqlite3_reset(insert);
        if (i % 1000 == 999) sqlite3_exec(d.db, "COMMIT", nullptr, nullptr, nullptr);
    }
    sqlite3_finalize(insert);
}

void BM_SqliteWrite(benchmark::State& state) {
    std::vector<std::string> keys;
    for (int i = 0; i < kRecords; ++i) keys.push_back(KeyOf(i));
    const auto folder = Folder() / "sqlite-write";
    for (auto _ : state) {
        state.PauseTiming();
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        state.ResumeTiming();
        // Opening, table creation and the close at the end of the body are all timed. The close
        // also ends the last connection, which makes SQLite move the WAL into the main file.
        Db d((folder / "kv.db").string());
        WriteRows(d, keys);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

const std::string& SqliteFile() {
    static const std::string path = [] {
        const auto folder = Folder() / "sqlite-read";
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::vector<std::string> keys;
        for (int i = 0; i < kRecords; ++i) keys.push_back(KeyOf(i));
        // The connection closes when the lambda returns, so scans start from a finished file.
        Db d((folder / "kv.db").string());
        WriteRows(d, keys);
        return (folder / "kv.db").string();
    }();
    return path;
}

// A full scan of the table into `rows` (a vector of pairs or a hash map, reserved for every row).
template <class Rows>
void SqliteScan(benchmark::State& state) {
    const std::string& path = SqliteFile();
    for (auto _ : state) {
        Db d(path);
        sqlite3_stmt* select = nullptr;
        sqlite3_prepare_v2(d.db, "SELECT key, value FROM kv", -1, &select, nullptr);
        Rows rows;
        rows.reserve(kRecords);
        while (sqlite3_step(select) == SQLITE_ROW) {
            const char* key = reinterpret_cast<const char*>(sqlite3_column_text(select, 0));
            const int64_t value = sqlite3_column_int64(select, 1);
            // Both branches copy the key into a std::string, which is needed because SQLite's
            // pointer is valid only until the next step.
            if constexpr (std::is_same_v<Rows, std::unordered_map<std::string, int64_t>>)
                rows.emplace(key, value);
            else
                rows.emplace_back(key, value);
        }
        sqlite3_finalize(select);
        if (rows.size() != kRecords) state.SkipWithError("read incomplete");
        benchmark::DoNotOptimize(&rows);
        // The rows are moved out and freed off the clock, as BM_Replay does with its collection,
        // leaving little for the destructor of `rows` to do once timing resumes.
        state.PauseTiming();
        { Rows gone = std::move(rows); }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_SqliteScanVector(benchmark::State& state) {
    SqliteScan<std::vector<std::pair<std::string, int64_t>>>(state);
}
void BM_SqliteScanHashMap(benchmark::State& state) {
    SqliteScan<std::unordered_map<std::string, int64_t>>(state);
}
#endif

// The repetitions are required by the summary: without them the library produces no median
// aggregate and SummaryReporter collects nothing.
BENCHMARK(BM_EvpMacHmac)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_JournalHmac)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Replay)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Append)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_Rewrite)->Unit(benchmark::kMillisecond)->Repetitions(5);
#if HF_HAVE_SQLITE3
BENCHMARK(BM_SqliteWrite)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_SqliteScanVector)->Unit(benchmark::kMillisecond)->Repetitions(5);
BENCHMARK(BM_SqliteScanHashMap)->Unit(benchmark::kMillisecond)->Repetitions(5);
#endif

// Keeps the median CPU seconds per iteration of every benchmark for the summary (CPU time, so
// that other work on a shared machine does not count).
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    // Aggregates arrive here next to the single runs, and only error-free medians are kept. The
    // key is the bare function name, without the repetition suffix, since main looks it up that
    // way. The stored value is in seconds whatever display unit was registered, and the base call
    // still prints the usual table.
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median" && !run.error_occurred &&
                run.iterations > 0)
                seconds[run.run_name.function_name] =
                    run.cpu_accumulated_time / static_cast<double>(run.iterations);
        ConsoleReporter::ReportRuns(runs);
    }
    std::map<std::string, double> seconds;
};

}  // namespace

int main(int argc, char** argv) {
    engine::Log::setStderr(false);  // the fault cases log by the thousand
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    std::filesystem::remove_all(Folder());

    // Turns seconds per iteration into microseconds per record: 0.25 s over 100,000 records is
    // 2.5. A benchmark that was filtered out, failed or was not built has no entry and yields 0,
    // which the checks below use to skip ratios that would divide by zero.
    auto perRecord = [&](const char* name) {
        auto it = reporter.seconds.find(name);
        return it == reporter.seconds.end() ? 0.0 : it->second * 1e6 / kRecords;
    };
    const double evp = perRecord("BM_EvpMacHmac"), ownHmac = perRecord("BM_JournalHmac"),
                 replay = perRecord("BM_Replay"), append = perRecord("BM_Append"),
                 rewrite = perRecord("BM_Rewrite"), sqlWrite = perRecord("BM_SqliteWrite"),
                 scanVector = perRecord("BM_SqliteScanVector"), scanMap = perRecord("BM_SqliteScanHashMap");
    std::printf(
        "\nper record, CPU time, medians of 5 (us): EVP_MAC hmac %.3f  journal hmac %.3f  replay %.3f  "
        "append %.3f  "
        "rewrite %.3f  sqlite write %.3f  sqlite scan: vector %.3f, hash map %.3f\n",
        evp, ownHmac, replay, append, rewrite, sqlWrite, scanVector, scanMap);
    // Converts back from microseconds per record to milliseconds for the whole key space: 1.2 us
    // becomes 120 ms.
    std::printf("rewrite of %d keys: %.1f ms (goal < 150)\n", kRecords, rewrite * kRecords / 1000.0);
    if (evp > 0 && replay > 0) {
        std::printf("replay / EVP_MAC hmac: %.2f (goal <= 1.5)\n", replay / evp);
        std::printf("journal hmac / EVP_MAC hmac: %.2f\n", ownHmac / evp);
    }
    if (scanVector > 0) std::printf("replay / sqlite scan into a vector: %.2f\n", replay / scanVector);
    if (scanMap > 0) std::printf("replay / sqlite scan into a hash map: %.2f (goal < 1)\n", replay / scanMap);
    if (sqlWrite > 0) std::printf("append / sqlite write: %.2f (goal < 1)\n", append / sqlWrite);
    std::printf("append: %.3f us per record (goal < 3)\n", append);
    // The goals are only printed; missing one does not change the exit code.
    return 0;
}
