/*
 * Builds analytics events from the game's enums and fills in their common attributes. Enum names
 * become readable text by turning underscores into blanks. CreateEvent adds the run statistics
 * first, so a caller that later sets the same attribute name replaces that value.
 */
#include "engagement/AnalyticExtensions.h"

#include <algorithm>

#include "engine/Log.h"
#include "run/script_trackables.h"

namespace {
std::string blanks(std::string s) {
    // Turns a name such as Level_End into "Level End".
    std::replace(s.begin(), s.end(), '_', ' ');
    return s;
}
}  // namespace

std::string AnalyticExtensions::GetEventName(Type t) {
    return blanks(engine::name(t));
}

std::string AnalyticExtensions::GetAttributeName(Attribute a, bool stripUnderscores) {
    return stripUnderscores ? blanks(engine::name(a)) : engine::name(a);
}

Tavlin::Analytics::AnalyticEvent AnalyticExtensions::CreateEvent(Type type) {
    return CreateEvent(GetEventName(type));
}

Tavlin::Analytics::AnalyticEvent AnalyticExtensions::CreateEvent(const std::string& name) {
    auto e = Tavlin::Analytics::Analytics::Event(name);
    SetMandatoryAttributes(e);
    return e;
}

void AnalyticExtensions::SetString(Tavlin::Analytics::AnalyticEvent& e, Attribute attribute,
                                   const std::string& value, bool stripUnderscores) {
    // AddString drops an empty value, so an attribute set this way can be missing from the event.
    e.AddString(GetAttributeName(attribute, stripUnderscores), value);
}

void AnalyticExtensions::SetInt(Tavlin::Analytics::AnalyticEvent& e, Attribute attribute, int value) {
    e.AddInt(GetAttributeName(attribute, true), value);
}

void AnalyticExtensions::SetAttributes(Tavlin::Analytics::AnalyticEvent& e, const AttributeMap& args) {
    // An empty value is sent as the word "empty"; AddString would otherwise leave the attribute
    // out.
    for (const auto& [attribute, value] : args)
        SetString(e, attribute, value.empty() ? "empty" : value, true);
}

// Only the attributes the run statistics can answer today; the profile-based ones join with
// the analytics subsystem.
void AnalyticExtensions::SetMandatoryAttributes(Tavlin::Analytics::AnalyticEvent& e) {
    script_trackables* t = script_trackables::GetInstance();
    // Without the run statistics the event is still created and can be sent; it just lacks these
    // four values.
    if (!t) {
        engine::Log::error(
            "ERROR in ApsalarEvent.SetMandatoryAttributes(): couldn't get script_trackables instance!");
        return;
    }
    e.AddInt("ov:LevelEnds", t->timesFinished);
    e.AddInt("ov:LevelStarts", t->timesStarted);
    e.AddInt("ov:Performance", t->bestDistance);
    e.AddInt("ov:PlayTime", t->totalTime);
}
