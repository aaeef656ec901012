/*
 * Keeps notification channels and scheduled notifications in memory and mirrors them to one JSON
 * file. Calls that read or change the schedule first run load(), which reads the file once through
 * ReadFolder and Parse. Changes set dirty_, and save(), run at the end of the frame or at
 * shutdown, writes the whole contents through Serialise. The JSON helpers come in pairs whose keys
 * must agree: the readers throw on a missing or mistyped member, and Parse turns the throw into an
 * error text. Sending fixes a notification's UTC time, which from then on decides whether it is
 * pending.
 */
#include "platform/NotificationScheduler.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "engine/FileSystem.h"
#include "engine/Files.h"
#include "engine/Log.h"

namespace hf::platform {
namespace {

using Json = nlohmann::ordered_json;

// A whole number of the member that fits T; anything else is a damaged file.
template <typename T>
T integer(const Json& j) {
    // Strings, booleans and fractions stop here, and so does 1.0, which the JSON library holds as
    // a floating-point number.
    if (!j.is_number_integer()) throw std::invalid_argument("a whole number is expected");
    // The parser holds non-negative numbers as unsigned, so they are compared in unsigned 64 bits;
    // read as signed, a value above the signed maximum would turn negative. For T = int,
    // 2147483647 passes and 2147483648 is refused.
    if (j.is_number_unsigned()) {
        const auto v = j.get<std::uint64_t>();
        if (v > std::uint64_t(std::numeric_limits<T>::max()))
            throw std::invalid_argument("a number is out of range");
        return T(v);
    }
    const auto v = j.get<std::int64_t>();
    // The v > 0 test keeps negative values out of the unsigned comparison, where -5 would become a
    // huge number and be refused. For T = std::uint32_t the minimum is 0, so -1 fails the first
    // test.
    if (v < std::int64_t(std::numeric_limits<T>::min()) ||
        (v > 0 && std::uint64_t(v) > std::uint64_t(std::numeric_limits<T>::max())))
        throw std::invalid_argument("a number is out of range");
    return T(v);
}

template <typename T>
T integerAt(const Json& j, const char* key) {
    // at() throws when the key is missing, so an absent number is an error and not a zero.
    return integer<T>(j.at(key));
}

// The offset counts minutes ahead of UTC, so it is subtracted: with an offset of 120, 10:00 local
// becomes 08:00 UTC.
std::int64_t utcMillisOfLocal(const engine::CivilTime& local) {
    return engine::civil::toUnixMillis(local) - std::int64_t(engine::Clock::utcOffsetMinutes()) * 60'000;
}

Json channelJson(const NotificationChannel& c) {
    Json j;
    j["id"] = c.id;
    j["name"] = c.name;
    j["description"] = c.description;
    j["importance"] = c.importance;
    j["can_bypass_dnd"] = c.canBypassDnd;
    j["can_show_badge"] = c.canShowBadge;
    j["enable_lights"] = c.enableLights;
    j["enable_vibration"] = c.enableVibration;
    j["vibration_pattern"] = c.vibrationPattern;
    j["lock_screen_visibility"] = c.lockScreenVisibility;
    return j;
}

// There are no defaults: a key missing from an older file makes the whole file unreadable, which
// matters when a member is added to channelJson and here.
NotificationChannel channelFrom(const Json& j) {
    NotificationChannel c;
    c.id = j.at("id").get<std::string>();
    c.name = j.at("name").get<std::string>();
    c.description = j.at("description").get<std::string>();
    c.importance = integerAt<int>(j, "importance");
    c.canBypassDnd = j.at("can_bypass_dnd").get<bool>();
    c.canShowBadge = j.at("can_show_badge").get<bool>();
    c.enableLights = j.at("enable_lights").get<bool>();
    c.enableVibration = j.at("enable_vibration").get<bool>();
    // A range-for would also run over a JSON object or a lone number and take what it finds as the
    // pattern, so the type is checked first.
    if (!j.at("vibration_pattern").is_array())
        throw std::invalid_argument("vibration_pattern must be an array");
    for (const Json& ms : j.at("vibration_pattern")) c.vibrationPattern.push_back(integer<std::int64_t>(ms));
    c.lockScreenVisibility = integerAt<int>(j, "lock_screen_visibility");
    return c;
}

// A four-digit year gives 19 characters; snprintf would cut a longer text and not overrun the
// buffer. There is no zone mark, so UtcText appends its own.
std::string localText(const engine::CivilTime& t) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    return buf;
}

Json notificationJson(const ScheduledNotification& s) {
    const LocalNotificationRequest& n = s.notification;
    Json j;
    j["id"] = s.id;
    j["channel"] = s.channel;
    // This text is not read back: notificationFrom takes the instant from fire_time_utc_ms.
    j["fire_time_utc"] = NotificationScheduler::UtcText(s.fireTimeUtcMs);
    j["fire_time_utc_ms"] = s.fireTimeUtcMs;
    j["fire_time_local"] = localText(n.fireTime);
    j["title"] = n.title;
    j["text"] = n.text;
    j["small_icon"] = n.smallIcon;
    j["large_icon"] = n.largeIcon;
    j["group"] = n.group;
    j["group_summary"] = n.groupSummary;
    j["style"] = n.style;
    j["number"] = n.number;
    j["auto_cancel"] = n.shouldAutoCancel;
    j["uses_stopwatch"] = n.usesStopwatch;
    j["sort_key"] = n.sortKey;
    j["intent_data"] = n.intentData;
    j["show_timestamp"] = n.showTimestamp;
    // An unset optional is written as null and not left out, because notificationFrom needs the
    // key to be there.
    j["color"] = n.color ? Json(*n.color) : Json(nullptr);
    j["repeat_interval_ms"] = n.repeatIntervalMs ? Json(*n.repeatIntervalMs) : Json(nullptr);
    return j;
}

// "YYYY-MM-DDTHH:MM:SS", digits where the pattern has them.
engine::CivilTime localFrom(const std::string& text) {
    static constexpr std::string_view kPattern = "dddd-dd-ddTdd:dd:dd";
    bool ok = text.size() == kPattern.size();
    for (std::size_t i = 0; ok && i < text.size(); ++i)
        ok = kPattern[i] == 'd' ? (text[i] >= '0' && text[i] <= '9') : text[i] == kPattern[i];
    engine::CivilTime t;
    // The pattern check has left nothing but digits in these places, at most four at a time, so
    // stoi can neither throw nor overflow. In "2027-01-08T10:00:00" the two characters from index
    // 8 give day 8.
    if (ok) {
        const auto at = [&](std::size_t from, std::size_t n) { return std::stoi(text.substr(from, n)); };
        t.year = at(0, 4);
        t.month = at(5, 2);
        t.day = at(8, 2);
        t.hour = at(11, 2);
        t.minute = at(14, 2);
        t.second = at(17, 2);
        // The pattern alone would let month 13 or 25:61:61 through, so the values are checked as
        // well.
        ok = engine::civil::isValid(t) && t.year >= 1970 && t.hour < 24 && t.minute < 60 && t.second < 60;
    }
    if (!ok) throw std::invalid_argument("fire_time_local is not a local time: " + text);
    // The trip through milliseconds returns the time as fromUnixMillis builds it, not just with
    // the six fields set above.
    return engine::civil::fromUnixMillis(engine::civil::toUnixMillis(t));
}

// Fire times from 1970 to the end of 9999.
constexpr std::int64_t kLatestFireTimeMs = 253402300799999;

ScheduledNotification notificationFrom(const Json& j) {
    ScheduledNotification s;
    s.id = integerAt<int>(j, "id");
    s.channel = j.at("channel").get<std::string>();
    s.fireTimeUtcMs = integerAt<std::int64_t>(j, "fire_time_utc_ms");
    // Within these bounds the UTC year has four digits, which keeps UtcText's output at a fixed
    // width.
    if (s.fireTimeUtcMs < 0 || s.fireTimeUtcMs > kLatestFireTimeMs)
        throw std::invalid_argument("fire_time_utc_ms is out of range");
    LocalNotificationRequest& n = s.notification;
    n.fireTime = localFrom(j.at("fire_time_local").get<std::string>());
    n.title = j.at("title").get<std::string>();
    n.text = j.at("text").get<std::string>();
    n.smallIcon = j.at("small_icon").get<std::string>();
    n.largeIcon = j.at("large_icon").get<std::string>();
    n.group = j.at("group").get<std::string>();
    n.groupSummary = j.at("group_summary").get<bool>();
    n.style = integerAt<int>(j, "style");
    n.number = integerAt<int>(j, "number");
    n.shouldAutoCancel = j.at("auto_cancel").get<bool>();
    n.usesStopwatch = j.at("uses_stopwatch").get<bool>();
    n.sortKey = j.at("sort_key").get<std::string>();
    n.intentData = j.at("intent_data").get<std::string>();
    n.showTimestamp = j.at("show_timestamp").get<bool>();
    if (!j.at("color").is_null()) n.color = integerAt<std::uint32_t>(j, "color");
    if (!j.at("repeat_interval_ms").is_null())
        n.repeatIntervalMs = integerAt<std::int64_t>(j, "repeat_interval_ms");
    return s;
}

std::string filePath(const std::string& folder) {
    return engine::JoinPath(folder, std::string(NotificationScheduler::kFileName));
}

}  // namespace

NotificationScheduler& NotificationScheduler::current() {
    return engine::Engine::current().service<NotificationScheduler>();
}

// Milliseconds are dropped, not rounded: 1999 gives "1970-01-01T00:00:01Z".
std::string NotificationScheduler::UtcText(std::int64_t utcMs) {
    const engine::CivilTime t = engine::civil::fromUnixMillis(utcMs);
    return localText(t) + "Z";
}

std::string NotificationScheduler::Serialise(const Contents& c) {
    Json j;
    j["next_id"] = c.nextId;
    // Both lists are created as arrays up front, so an empty one is written as [] and passes the
    // array check in Parse.
    j["channels"] = Json::array();
    for (const auto& ch : c.channels) j["channels"].push_back(channelJson(ch));
    j["notifications"] = Json::array();
    for (const auto& n : c.notifications) j["notifications"].push_back(notificationJson(n));
    // The replace handler puts a replacement character where a title or text holds invalid UTF-8;
    // the default handler would throw and nothing would be saved.
    return j.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

std::optional<NotificationScheduler::Contents> NotificationScheduler::Parse(std::string_view text,
                                                                            std::string& error) {
    // With exceptions turned off, a syntax error yields a discarded value, which is tested next.
    const Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    // The helpers report damage by throwing. The contents are built in a local, so a fault in the
    // last notification discards everything read before it and the caller never sees half a file.
    try {
        Contents c;
        c.nextId = integerAt<int>(j, "next_id");
        if (!j.at("channels").is_array() || !j.at("notifications").is_array())
            throw std::invalid_argument("channels and notifications must be arrays");
        for (const Json& ch : j.at("channels")) c.channels.push_back(channelFrom(ch));
        for (const Json& n : j.at("notifications")) c.notifications.push_back(notificationFrom(n));
        // Ids are handed out from next_id on, so it stays above every id kept.
        if (c.nextId < 1 || c.nextId == std::numeric_limits<int>::max())
            throw std::invalid_argument("next_id is out of range");
        // With next_id 5 a kept id of 4 is fine, while 5 is refused because SendNotification would
        // hand it out again.
        for (const auto& n : c.notifications)
            if (n.id < 1 || n.id >= c.nextId)
                throw std::invalid_argument("a notification id is not below next_id");
        return c;
    } catch (const std::exception& e) {
        error = e.what();
        return std::nullopt;
    }
}

std::optional<NotificationScheduler::Contents> NotificationScheduler::ReadFolder(const std::string& folder,
                                                                                 std::string& error) {
    const std::string path = filePath(folder);
    engine::IFileSystem& fs = engine::Engine::current().fileSystem();
    // A missing file is a success with fresh contents, whose ids start at 1; nullopt is left for a
    // file that exists but cannot be used.
    if (!fs.Exists(path)) return Contents{};
    engine::IoResult result;
    const std::optional<std::string> text = engine::ReadWholeFile(fs, path, result);
    if (!text) {
        error = result.message;
        return std::nullopt;
    }
    std::optional<Contents> c = Parse(*text, error);
    if (!c) error = path + ": " + error;
    return c;
}

void NotificationScheduler::load() const {
    if (loaded_) return;
    // Set before reading, so a failed read is not tried again on every call. The members are
    // mutable because the const readers Pending and Channels load too.
    loaded_ = true;
    const std::filesystem::path& folder = engine::Paths::persistentDataPath();
    // Without a persistent folder the schedule lives in memory alone; save() makes the same test.
    if (folder.empty()) return;
    std::string error;
    if (std::optional<Contents> c = ReadFolder(folder.string(), error)) {
        contents_ = std::move(*c);
    } else {
        // The phone would have lost its schedule: start again with none.
        engine::Log::warning("[Notifications] the scheduled notifications could not be read (" + error +
                             "); starting with none");
    }
}

void NotificationScheduler::RegisterNotificationChannel(const NotificationChannel& channel) {
    load();
    ++channelRegistrations;
    auto it = std::find_if(contents_.channels.begin(), contents_.channels.end(),
                           [&](const NotificationChannel& c) { return c.id == channel.id; });
    // A replaced channel keeps its place in the list. Notifications refer to channels by id, so
    // those already scheduled are untouched.
    if (it != contents_.channels.end())
        *it = channel;
    else
        contents_.channels.push_back(channel);
    dirty_ = true;
}

int NotificationScheduler::SendNotification(const LocalNotificationRequest& notification,
                                            std::string_view channelId) {
    load();
    const bool known = std::any_of(contents_.channels.begin(), contents_.channels.end(),
                                   [&](const NotificationChannel& c) { return c.id == channelId; });
    if (!known) {
        engine::Log::warning("[Notifications] no channel \"" + std::string(channelId) +
                             "\" is registered: the notification is dropped");
        return -1;
    }
    // Stopping here keeps nextId++ from overflowing. Both refusals come before the increment, so a
    // dropped notification uses up no id.
    if (contents_.nextId == std::numeric_limits<int>::max()) {
        engine::Log::warning("[Notifications] no notification id is left: the notification is dropped");
        return -1;
    }
    ScheduledNotification s;
    s.id = contents_.nextId++;
    s.channel = std::string(channelId);
    // The offset is applied once, at sending; a later change of the device's offset does not move
    // the stored instant.
    s.fireTimeUtcMs = utcMillisOfLocal(notification.fireTime);
    s.notification = notification;
    contents_.notifications.push_back(std::move(s));
    dirty_ = true;
    // s has been moved from, so the id is read from the stored element.
    return contents_.notifications.back().id;
}

void NotificationScheduler::CancelAllNotifications() {
    load();
    ++cancelAllCalls;
    // Cancelling an empty schedule costs no file write. Channels and nextId are kept, so the ids
    // of cancelled notifications are not used again.
    if (!contents_.notifications.empty()) dirty_ = true;
    contents_.notifications.clear();
}

std::vector<ScheduledNotification> NotificationScheduler::Pending() const {
    load();
    const std::int64_t now = engine::Clock::utcMillis();
    std::vector<ScheduledNotification> out;
    // A notification due exactly now counts as shown; save() draws the same line with <=.
    for (const auto& n : contents_.notifications)
        if (n.fireTimeUtcMs > now) out.push_back(n);
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return a.fireTimeUtcMs != b.fireTimeUtcMs ? a.fireTimeUtcMs < b.fireTimeUtcMs : a.id < b.id;
    });
    return out;
}

// The reference is to the live list: a later RegisterNotificationChannel may change it or move its
// elements.
const std::vector<NotificationChannel>& NotificationScheduler::Channels() const {
    load();
    return contents_.channels;
}

void NotificationScheduler::save() {
    if (!dirty_) return;
    // Cleared before the write, so a failing disk is not retried and logged every frame; the next
    // change sets it again.
    dirty_ = false;
    const std::filesystem::path& folder = engine::Paths::persistentDataPath();
    if (folder.empty() || engine::Engine::current().config().readOnlyData) return;
    // Those already shown are gone from the phone's schedule.
    const std::int64_t now = engine::Clock::utcMillis();
    // Shown notifications are removed only when something else calls for a write. Until then they
    // stay in contents_, and Pending filters them out.
    std::erase_if(contents_.notifications, [&](const auto& n) { return n.fireTimeUtcMs <= now; });
    if (!engine::Files::writeAll(filePath(folder.string()), Serialise(contents_)))
        engine::Log::warning("[Notifications] the scheduled notifications were not kept on disk");
}

// Waiting for the end of the frame turns any number of sends and cancels in it into one write.
void NotificationScheduler::endOfFrame() {
    save();
}

}  // namespace hf::platform
