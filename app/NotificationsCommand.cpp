// "hollowfield notifications": the local notifications the stand-in phone still has scheduled for
// the saved profile, as a JSON array (fire times in UTC, texts as they were scheduled, in the
// profile's language at that moment).
#include <ctime>
#include <filesystem>
#include <iostream>
#include <nlohmann/json.hpp>

#include "app/Commands.h"
#include "engine/Engine.h"
#include "platform/NotificationScheduler.h"

namespace hf::app {
namespace {

nlohmann::ordered_json describe(const hf::platform::ScheduledNotification& s) {
    const auto& n = s.notification;
    nlohmann::ordered_json j;
    j["id"] = s.id;
    j["channel"] = s.channel;
    j["fire_time_utc"] = hf::platform::NotificationScheduler::UtcText(s.fireTimeUtcMs);
    j["title"] = n.title;
    j["text"] = n.text;
    j["small_icon"] = n.smallIcon;
    j["large_icon"] = n.largeIcon;
    j["group"] = n.group;
    j["group_summary"] = n.groupSummary;
    return j;
}

int notifications(const Options& opts) {
    std::error_code ec;
    if (!std::filesystem::is_directory(opts.dataDir, ec)) {
        std::cerr << "hollowfield notifications: no data folder at " << opts.dataDir << "\n"
                  << usageLine("notifications") << "\n";
        return kExitUsage;
    }
    engine::EngineConfig cfg;
    cfg.persistentDataPath = opts.dataDir;
    cfg.readOnlyData = true;  // looking changes nothing on the device
    cfg.utcStartSeconds = opts.date ? *opts.date : std::int64_t(std::time(nullptr));
    engine::Engine eng(cfg);
    std::string error;
    const auto contents = hf::platform::NotificationScheduler::ReadFolder(opts.dataDir, error);
    if (!contents) {
        std::cerr << "hollowfield notifications: the scheduled notifications cannot be read: " << error
                  << "\n";
        return kExitFailed;
    }
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const auto& n : hf::platform::NotificationScheduler::current().Pending()) out.push_back(describe(n));
    std::cout << out.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    return 0;
}

const CommandRegistration reg({"notifications",
                               "print the local notifications still scheduled for the saved profile as JSON "
                               "(fire times in UTC)",
                               {},
                               {},
                               notifications});

}  // namespace
}  // namespace hf::app
