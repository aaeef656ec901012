// The JSON reader, and the writer over what it read. Reading what was written settles after one
// pass (a written -0 reads back as the integer 0): the second written text reads back to itself.
#include <cstdlib>

#include "core/util/Json.h"
#include "fuzz/FuzzSupport.h"

using Tavlin::Core::Json;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hffuzz::Quiet();
    const std::string_view text = hffuzz::Text(data, size);
    for (bool asDouble : {false, true}) {
        const hf::Variant value = Json::Deserialize(text, asDouble);
        const std::string written = Json::Serialize(Json::Deserialize(Json::Serialize(value), asDouble));
        if (Json::Serialize(Json::Deserialize(written, asDouble)) != written) std::abort();
        (void)Json::Serialize(value, true);
    }
    return 0;
}
