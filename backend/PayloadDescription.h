#pragma once
// Where a downloadable payload lives, with its version and checksum, as the backend gives it in
// remote-configuration resources and inbox messages.
#include <cstdint>
#include <memory>
#include <string>

#include "core/util/Variant.h"

namespace Tavlin::Ombrel {

class PayloadDescription {
  public:
    // None when any of the seven keys is missing or of another kind; "crc" keeps its low 32 bits.
    static std::shared_ptr<PayloadDescription> CreateFromDataTree(const hf::VariantDict& dataTree);
    hf::VariantDict ToDataTree() const;
    std::string ToString() const;

    std::string GUID;
    std::string Alias;
    std::string URL;
    std::string Hash;
    std::int32_t ID = 0;
    std::int32_t Version = 0;
    std::uint32_t CRC = 0;
};

}  // namespace Tavlin::Ombrel
