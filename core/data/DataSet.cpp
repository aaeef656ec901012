#include "core/data/DataSet.h"

#include <cmath>
#include <cstring>

#include "engine/Log.h"

void DataSet::Init(pugi::xml_node element) {
    node = element;
    attr = element.attributes();
    cursor_ = pugi::xml_attribute();
    Init();
}

namespace {
bool nameIs(const char* name, std::string_view id) {
    for (char c : id) {
        if (*name++ != c) return false;
    }
    return *name == '\0';
}

// pugixml's own search, which wants a terminated name.
pugi::xml_attribute searchByName(pugi::xml_node node, std::string_view ID) {
    char small[64];
    if (ID.size() < sizeof(small)) {
        std::memcpy(small, ID.data(), ID.size());
        small[ID.size()] = '\0';
        return node.attribute(small);
    }
    return node.attribute(std::string(ID).c_str());
}

// "<weapon id="pistol">", or "<weapon>" for a row without an id.
std::string rowName(const pugi::xml_node& node) {
    std::string s = "<" + std::string(node.name());
    if (const pugi::xml_attribute id = node.attribute("id")) s += " id=\"" + std::string(id.value()) + "\"";
    return s + ">";
}

}  // namespace

const char* DataSet::findAttribute(std::string_view ID) const {
    if (cursor_) {
        if (pugi::xml_attribute next = cursor_.next_attribute(); next && nameIs(next.name(), ID)) {
            cursor_ = next;
            return next.value();
        }
    }
    if (pugi::xml_attribute a = searchByName(node, ID)) {
        cursor_ = a;
        return a.value();
    }
    return nullptr;
}

const char* DataSet::attributeText(std::string_view ID) const {
    const char* text = findAttribute(ID);
    if (!text) {
        engine::Log::warning("[DataSet] the row " + rowName(node) + " has no attribute \"" + std::string(ID) +
                             "\"");
    }
    return text;
}

void DataSet::logNoMember(std::string_view ID, std::string_view text) const {
    engine::Log::error("[DataSet] the attribute \"" + std::string(ID) + "\" of the row " + rowName(node) +
                       " names no member: \"" + std::string(text) + "\"");
}

std::string DataSet::GetValue(std::string_view ID) const {
    const char* text = attributeText(ID);
    return text ? std::string(text) : std::string();
}

void DataSet::GetValue(std::string_view ID, std::string& out) const {
    out = GetValue(ID);
}

void DataSet::GetValue(std::string_view ID, int& out) const {
    const char* text = attributeText(ID);
    out = text ? hf::parseInt32(text).value_or(0) : 0;
}

void DataSet::GetValue(std::string_view ID, float& out) const {
    const char* text = attributeText(ID);
    const std::optional<float> f = text ? hf::parseFloat(text) : std::nullopt;
    // A number beyond the float range counts as one that does not parse.
    out = f && std::isfinite(*f) ? *f : 0.0f;
}

void DataSet::GetValue(std::string_view ID, bool& out) const {
    const char* text = attributeText(ID);
    out = text ? hf::parseBool(text).value_or(false) : false;
}

void DataSet::GetValue(std::string_view ID, std::vector<std::string>& list) const {
    std::string name(ID);
    for (int i = 1;; ++i) {
        name.resize(ID.size());
        name += std::to_string(i);
        const char* text = findAttribute(name);
        if (!text) return;
        list.emplace_back(text);
    }
}

void DataSet::GetValue(std::string_view ID, engine::Color& out) const {
    const char* text = attributeText(ID);
    const auto bits = static_cast<std::uint32_t>(text ? hf::parseInt32(text).value_or(0) : 0);
    out = engine::Color{static_cast<float>(bits & 0xFFu) / 256.0f,
                        static_cast<float>((bits >> 8) & 0xFFu) / 256.0f,
                        static_cast<float>((bits >> 16) & 0xFFu) / 256.0f, 1.0f};
}
