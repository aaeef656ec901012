// The JSON reader, and the writer over what it read: the text written must read back to itself.
#include <cstdlib>

#include "core/util/Json.h"
#include "fuzz/FuzzSupport.h"

using Tavlin::Core::Json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hffuzz::Quiet();
    const std::string_view text = hffuzz::Text(data, size);
    for (bool asDouble : {false, true}) {
        const hf::Variant value = Json::Deserialize(text, asDouble);
        const std::string written = Json::Serialize(value);
        if (Json::Serialize(Json::Deserialize(written, asDouble)) != written) std::abort();
        (void)Json::Serialize(value, true);
    }
    return 0;
}
