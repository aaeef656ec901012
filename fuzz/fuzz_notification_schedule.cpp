// "notifications.json" as the stand-in phone scheduler reads it from the data dir: what reads must
// write back to a text that reads the same, and the scheduler must start on it.
#include <cstdlib>

#include "engine/Engine.h"
#include "fuzz/FuzzSupport.h"
#include "platform/NotificationScheduler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    hffuzz::Quiet();
    using hf::platform::NotificationScheduler;
    std::string error;
    if (auto contents = NotificationScheduler::Parse(hffuzz::Text(data, size), error)) {
        const std::string written = NotificationScheduler::Serialise(*contents);
        const auto again = NotificationScheduler::Parse(written, error);
        if (!again || NotificationScheduler::Serialise(*again) != written) std::abort();
    }
    const auto folder = hffuzz::ScratchFolder("notifications");
    hffuzz::WriteFile(folder / std::string(NotificationScheduler::kFileName), hffuzz::Text(data, size));
    engine::EngineConfig cfg;
    cfg.persistentDataPath = folder;
    cfg.readOnlyData = true;
    engine::Engine eng(cfg);
    (void)NotificationScheduler::current().Pending();
    return 0;
}
