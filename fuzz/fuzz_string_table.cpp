// A string table as the localisation component reads it, then a few look-ups and formats.
#include "core/localisation/StringTable.h"
#include "engine/Engine.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hffuzz::Quiet();
    engine::EngineConfig cfg;
    cfg.persistentDataPath = hffuzz::ScratchFolder("strings");
    engine::Engine eng(cfg);
    auto& strings = engine::GameObject::create("Hollowfield").addComponent<StringTable>();
    strings.LoadStringTableFromText(hffuzz::Text(data, size));
    for (const char* id : {"TXT_OK", "TXT_INTERNETCONNECTION", "TXT_DAYS", "A"}) {
        (void)strings.Translate(id);
        (void)strings.TranslateWithParameter(id, 12);
    }
    return 0;
}
