#pragma once
// One row of an XML data table: the row element and typed readers of its attributes.
//
// A row class overrides Init() and reads its fields there. Because that override hides the
// binding overload, bind sub-rows with the qualified call: `storeData.DataSet::Init(node);`.
#include <cstdint>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "core/util/Number.h"
#include "engine/Enum.h"
#include "engine/Math.h"

class DataSet {
  public:
    using Attributes = pugi::xml_object_range<pugi::xml_attribute_iterator>;

    DataSet() = default;
    virtual ~DataSet();
    DataSet(const DataSet&) = default;
    DataSet& operator=(const DataSet&) = default;

    // Binds the row to its element, then calls Init().
    void Init(pugi::xml_node element);
    virtual void Init() {}

    // A missing attribute reads as an unparsable one (empty text, 0, false, black) with a warning.
    std::string GetValue(std::string_view ID) const;
    void GetValue(std::string_view ID, std::string& out) const;
    // Invariant culture; 0 when the text does not parse (or is beyond the float range).
    void GetValue(std::string_view ID, int& out) const;
    void GetValue(std::string_view ID, float& out) const;
    // "true" or "false" in any letter case, blanks around ignored; false for any other text.
    void GetValue(std::string_view ID, bool& out) const;
    // Appends the texts of ID + "1", ID + "2", ... up to the first number with no attribute.
    void GetValue(std::string_view ID, std::vector<std::string>& list) const;
    // An integer read as bytes: red bits 0-7, green 8-15, blue 16-23, each over 256; alpha 1.
    void GetValue(std::string_view ID, engine::Color& out) const;
    // The member of that name (letter case included) or of that decimal value; the first member
    // (value 0) when there is none, with an error.
    template <engine::NamedEnum E>
    void GetValue(std::string_view ID, E& out) const {
        out = E{};
        const char* text = attributeText(ID);
        if (!text) return;
        if (auto byName = engine::parse<E>(text)) {
            out = *byName;
        } else if (auto n = hf::parseInt32(text); n && engine::enumTable<E>().byValue(*n)) {
            out = static_cast<E>(*n);
        } else {
            logNoMember(ID, text);
        }
    }

    pugi::xml_node node;
    Attributes attr{pugi::xml_attribute_iterator(), pugi::xml_attribute_iterator()};

  protected:
    // The attribute's text, or null (with a warning) when the row has no such attribute.
    const char* attributeText(std::string_view ID) const {
        const char* text = findAttribute(ID);
        if (!text) logNoAttribute(ID);
        return text;
    }

  private:
    const char* findAttribute(std::string_view ID) const;
    void logNoAttribute(std::string_view ID) const;
    void logNoMember(std::string_view ID, std::string_view text) const;

    // Just after the last attribute found, in cursorOf_: rows mostly read their attributes in
    // document order, so the next search starts there.
    mutable pugi::xml_attribute cursor_;
    mutable pugi::xml_node cursorOf_;
};
