// The journal reader and the key-value storage's replay over an in-memory file. The first byte
// chooses the form: odd, the rest is the file as it is; even, the rest holds record bodies
// (field count and fields) separated by 0xFF 0xFE, which are framed and signed here so that
// replay gets past the signature. The storage then rewrites the file; replaying the rewrite
// must give the same key space.
#include <cstdlib>
#include <memory>
#include <sstream>

#include "core/storage/Journal.h"
#include "core/storage/KeyValueStorage.h"
#include "engine/MemoryFileSystem.h"
#include "fuzz/FuzzSupport.h"

using namespace Tavlin::Core::Storage;
using engine::MemoryFileSystem;

namespace {

const std::string kPath = "/f/Shared.storage";

class Salt final : public IRandomSource {
  public:
    bool Fill(std::span<uint8_t> out) override {
        for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<uint8_t>(0x5A + i);
        return true;
    }
};

std::vector<uint8_t> Key() {
    return {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
}

std::vector<uint8_t> SignedFile(std::string_view bodies) {
    std::vector<uint8_t> file = {'K', 'V', 1, 0};
    auto hmac = MakeHmacSha1(Key());
    int32_t number = 0;
    size_t at = 0;
    while (at <= bodies.size()) {
        size_t end = bodies.find("\xFF\xFE", at);
        if (end == std::string_view::npos) end = bodies.size();
        std::vector<uint8_t> record = {RecordMarker};
        record.insert(record.end(), bodies.begin() + at, bodies.begin() + end);
        record.push_back(SaltMarker);
        record.insert(record.end(), SaltSize, 0x33);
        const uint8_t n[4] = {static_cast<uint8_t>(number), static_cast<uint8_t>(number >> 8),
                              static_cast<uint8_t>(number >> 16), static_cast<uint8_t>(number >> 24)};
        hmac->Reset();
        hmac->Update(record);
        hmac->Update(n);
        const auto digest = hmac->Final();
        record.push_back(SignatureMarker);
        record.insert(record.end(), digest.begin(), digest.end());
        record.push_back(EndMarker);
        file.insert(file.end(), record.begin(), record.end());
        ++number;
        at = end + 2;
    }
    return file;
}

std::string Describe(const KeyValueStorageCollection& space) {
    std::ostringstream out;
    for (const auto& [key, entry] : space) {
        out << key << '=';
        switch (entry->GetKind()) {
            case KeyValue::Kind::Single:
                out << static_cast<const SingleValue&>(*entry).Get();
                break;
            case KeyValue::Kind::List:
                for (const Value& v : static_cast<const ListValue&>(*entry)) out << v << ',';
                break;
            case KeyValue::Kind::Dictionary:
                for (const auto& [name, v] : static_cast<const DictionaryValue&>(*entry))
                    out << name << ':' << v << ',';
                break;
        }
        out << ';';
    }
    return out.str();
}

std::string Replay(MemoryFileSystem& fs, const ITimeZone& zone) {
    Salt salt;
    Journal journal(kPath, Key(), {&fs, &salt, &zone});
    KeyValueStorageCollection space;
    journal.OpenRead()->ExecuteCommands(space);
    return Describe(space);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hffuzz::Quiet();
    if (size == 0) return 0;
    const std::string_view rest = hffuzz::Text(data + 1, size - 1);
    auto fs = std::make_shared<MemoryFileSystem>();
    if (data[0] & 1)
        fs->SetContents(kPath, std::vector<uint8_t>(rest.begin(), rest.end()));
    else
        fs->SetContents(kPath, SignedFile(rest));
    auto zone = std::make_shared<FixedTimeZone>(0);

    KeyValueStorageConfig config;
    config.persistentDataPath = "/f";
    config.signingKey = Key();
    config.fileSystem = fs;
    config.random = std::make_shared<Salt>();
    config.timeZone = zone;
    KeyValueStorage::Configure(config);
    const std::string replayed = Describe(KeyValueStorage::GetKeySpace());
    KeyValueStorage::Instance().Dispose();
    KeyValueStorage::Configure({});
    // The rewrite holds the same keys (an entry that cannot be journaled is never stored).
    if (Replay(*fs, *zone) != replayed) std::abort();
    return 0;
}
