/*
 * Converts payload descriptions to and from the backend's key tree; reading is all or nothing, and
 * ToDataTree writes the same seven keys that CreateFromDataTree demands.
 */
#include "backend/PayloadDescription.h"

#include "backend/Helpers.h"
#include "core/util/Json.h"
#include "core/util/Log.h"

namespace Tavlin::Ombrel {

std::shared_ptr<PayloadDescription> PayloadDescription::CreateFromDataTree(const hf::VariantDict& dataTree) {
    Core::Log::Debug(Core::Json::Serialize(hf::Variant(dataTree)));
    std::string guid, url, hash, alias;
    std::int32_t id = 0, version = 0;
    std::int64_t crc = 0;
    // The values go into locals first, so a tree that fails at one key leaves no half-filled
    // object behind, and the keys after it are not read.
    if (!Helpers::TryGetTypedValue(dataTree, "guid", guid) ||
        !Helpers::TryGetTypedValue(dataTree, "id", id) || !Helpers::TryGetTypedValue(dataTree, "url", url) ||
        !Helpers::TryGetTypedValue(dataTree, "hash", hash) ||
        !Helpers::TryGetTypedValue(dataTree, "alias", alias) ||
        !Helpers::TryGetTypedValue(dataTree, "crc", crc) ||
        !Helpers::TryGetTypedValue(dataTree, "version", version))
        return nullptr;
    auto d = std::make_shared<PayloadDescription>();
    d->GUID = std::move(guid);
    d->ID = id;
    d->URL = std::move(url);
    d->Hash = std::move(hash);
    d->Alias = std::move(alias);
    // The checksum is read as 64 bits because one above 2147483647 does not fit a signed 32-bit
    // value. A negative form maps to the same bits, so -1 becomes 4294967295.
    d->CRC = static_cast<std::uint32_t>(static_cast<std::uint64_t>(crc));
    d->Version = version;
    return d;
}

hf::VariantDict PayloadDescription::ToDataTree() const {
    hf::VariantDict d;
    d.set("guid", GUID);
    d.set("id", ID);
    d.set("url", URL);
    d.set("hash", Hash);
    d.set("alias", Alias);
    d.set("crc", CRC);
    d.set("version", Version);
    return d;
}

std::string PayloadDescription::ToString() const {
    return "[PayloadDescription: GUID=" + GUID + ", Alias=" + Alias + ", URL=" + URL + ", Hash=" + Hash +
           ", ID=" + std::to_string(ID) + "]";
}

}  // namespace Tavlin::Ombrel
