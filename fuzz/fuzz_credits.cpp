// A credits list as the credits screen reads it.
#include "core/localisation/TextDataLoader.h"
#include "engine/Engine.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hffuzz::Quiet();
    engine::EngineConfig cfg;
    cfg.persistentDataPath = hffuzz::ScratchFolder("credits");
    engine::Engine eng(cfg);
    TextDataLoader loader("credits", "list", false);
    loader.ParseTextData(hffuzz::Text(data, size));
    return 0;
}
