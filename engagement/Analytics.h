#pragma once
// The analytics layer: named events with ordered attributes, handed to every provider. Until
// the providers exist, one recording sink keeps every sent event in order.
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace Tavlin::Analytics {

using AttributeValue = std::variant<std::string, int, float>;

class AnalyticEvent {
  public:
    explicit AnalyticEvent(std::string name) : Name(std::move(name)) {}

    // An empty text is not stored (a warning goes to the log).
    AnalyticEvent& AddString(const std::string& name, const std::string& value);
    AnalyticEvent& AddInt(const std::string& name, int value);
    AnalyticEvent& AddFloat(const std::string& name, float value);
    void Send() const;

    // Storing a name that is present replaces its value in place.
    void Set(const std::string& name, AttributeValue value);
    const AttributeValue* Find(std::string_view name) const;
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    // The value as text ("" when absent).
    std::string Text(std::string_view name) const;

    std::string Name;
    std::vector<std::pair<std::string, AttributeValue>> Attributes;
};

class Analytics {
  public:
    static AnalyticEvent Event(std::string name) { return AnalyticEvent(std::move(name)); }
    static void Send(const AnalyticEvent& e);

    // The recording sink: every event sent since the engine started, in order.
    static const std::vector<AnalyticEvent>& Sent();
    static std::vector<std::string> SentNames();
    static void ClearSent();
};

}  // namespace Tavlin::Analytics
