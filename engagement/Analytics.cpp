#include "engagement/Analytics.h"

#include "engine/Log.h"
#include "engine/StaticRegistry.h"

namespace Tavlin::Analytics {
namespace {
std::vector<AnalyticEvent>& sent() {
    static std::vector<AnalyticEvent> events;
    return events;
}
}  // namespace

HF_STATIC_RESET(analyticsSink) {
    sent().clear();
}

void AnalyticEvent::Set(const std::string& name, AttributeValue value) {
    for (auto& [k, v] : Attributes)
        if (k == name) {
            v = std::move(value);
            return;
        }
    Attributes.emplace_back(name, std::move(value));
}

AnalyticEvent& AnalyticEvent::AddString(const std::string& name, const std::string& value) {
    if (value.empty()) {
        engine::Log::warning(name + " value was null - Ignoring");
        return *this;
    }
    Set(name, value);
    return *this;
}

AnalyticEvent& AnalyticEvent::AddInt(const std::string& name, int value) {
    Set(name, value);
    return *this;
}

AnalyticEvent& AnalyticEvent::AddFloat(const std::string& name, float value) {
    Set(name, value);
    return *this;
}

const AttributeValue* AnalyticEvent::Find(std::string_view name) const {
    for (const auto& [k, v] : Attributes)
        if (k == name) return &v;
    return nullptr;
}

std::string AnalyticEvent::Text(std::string_view name) const {
    const AttributeValue* v = Find(name);
    if (!v) return {};
    if (const auto* s = std::get_if<std::string>(v)) return *s;
    if (const auto* i = std::get_if<int>(v)) return std::to_string(*i);
    return std::to_string(std::get<float>(*v));
}

void AnalyticEvent::Send() const {
    Analytics::Send(*this);
}

void Analytics::Send(const AnalyticEvent& e) {
    sent().push_back(e);
}

const std::vector<AnalyticEvent>& Analytics::Sent() {
    return sent();
}

std::vector<std::string> Analytics::SentNames() {
    std::vector<std::string> out;
    for (const auto& e : sent()) out.push_back(e.Name);
    return out;
}

void Analytics::ClearSent() {
    sent().clear();
}

}  // namespace Tavlin::Analytics
