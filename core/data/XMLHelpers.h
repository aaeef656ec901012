#pragma once
// Finds an XML text resource by name and parses it.
#include <functional>
#include <memory>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

class XMLHelpers {
  public:
    // The parse options of every table (the benchmarks parse their reference with the same).
    static constexpr unsigned kParseOptions = pugi::parse_default;

    // The parsed document, or null (logged) when the resource is missing or not well-formed. No
    // document type is read and no entity is expanded beyond the five predefined ones and
    // character references.
    static std::shared_ptr<pugi::xml_document> LoadXML(std::string_view path);
    // The same over a text already in memory; `path` names it in log lines.
    static std::shared_ptr<pugi::xml_document> ParseXML(std::string_view text, std::string_view path);
    // Loads the table resource and calls `row` for each element under its root element, in order;
    // false (logged by LoadXML) when the resource does not load.
    static bool ForEachRow(std::string_view path, const std::function<void(const pugi::xml_node&)>& row);
    // The text of an element with nested markup flattened.
    static std::string InnerText(const pugi::xml_node& node);
    // Every element of that name below the node, depth first.
    static void CollectElements(const pugi::xml_node& node, std::string_view name,
                                std::vector<pugi::xml_node>& out);
};
