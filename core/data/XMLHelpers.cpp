/*
 * Turns a resource name or a text in memory into a pugixml document, and walks such documents.
 * Both loaders end in checked(), which makes a failed parse a log line and a null pointer, so
 * callers test one thing. ForEachRow builds on LoadXML, while InnerText and CollectElements work
 * on nodes of a document the caller already holds.
 */
#include "core/data/XMLHelpers.h"

#include <array>
#include <string>

#include "engine/Log.h"
#include "engine/Resources.h"

using engine::Log;

namespace {

// pugixml never reads external documents; without parse_doctype a document type is skipped
// unread, so declared entities stay unexpanded text.
constexpr unsigned kParseOptions = XMLHelpers::kParseOptions;
static_assert((kParseOptions & pugi::parse_doctype) == 0);

std::shared_ptr<pugi::xml_document> checked(std::shared_ptr<pugi::xml_document> doc,
                                            const pugi::xml_parse_result& result, std::string_view path) {
    // After a failed parse pugixml may leave a partial tree in the document; returning null keeps
    // callers from reading half a table.
    if (result) return doc;
    const bool unreadable = result.status == pugi::status_file_not_found ||
                            result.status == pugi::status_io_error ||
                            result.status == pugi::status_out_of_memory;
    Log::error("data file " + std::string(path) +
               (unreadable ? " could not be read: " : " is not well-formed XML: ") + result.description() +
               " at offset " + std::to_string(result.offset));
    return nullptr;
}

}  // namespace

std::shared_ptr<pugi::xml_document> XMLHelpers::LoadXML(std::string_view path) {
    // The same look-up as the engine's text resources, confined to the resources folder; the file
    // is then read by the parser in one go.
    static constexpr std::array<std::string_view, 3> kTextExtensions{".xml", ".txt", ".json"};
    const auto file = engine::Resources::store().resolve(path, kTextExtensions);
    if (!file) {
        Log::error("data file " + std::string(path) + " does not exist!");
        return nullptr;
    }
    Log::info("QX: Loading dataset/xml from: " + std::string(path));
    auto doc = std::make_shared<pugi::xml_document>();
    const pugi::xml_parse_result result = doc->load_file(file->c_str(), kParseOptions, pugi::encoding_utf8);
    return checked(std::move(doc), result, path);
}

std::shared_ptr<pugi::xml_document> XMLHelpers::ParseXML(std::string_view text, std::string_view path) {
    auto doc = std::make_shared<pugi::xml_document>();
    // load_buffer copies the text, so the document does not depend on the caller's buffer
    // afterwards.
    const pugi::xml_parse_result result =
        doc->load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_utf8);
    return checked(std::move(doc), result, path);
}

std::string XMLHelpers::InnerText(const pugi::xml_node& node) {
    // Document order without recursion: any nesting depth fits.
    std::string out;
    pugi::xml_node n = node.first_child();
    // For <a>x<b>y</b>z</a> this takes x, descends into b for y, climbs back to b and moves on to
    // z, giving "xyz". An element without children is passed over.
    while (n) {
        if (n.type() == pugi::node_pcdata || n.type() == pugi::node_cdata) {
            out += n.value();
        } else if (n.type() == pugi::node_element && n.first_child()) {
            n = n.first_child();
            continue;
        }
        while (!n.next_sibling() && n != node) n = n.parent();
        // Having climbed back to the start node, the walk is over; going on would read its
        // siblings.
        if (n == node) break;
        n = n.next_sibling();
    }
    return out;
}

void XMLHelpers::CollectElements(const pugi::xml_node& node, std::string_view name,
                                 std::vector<pugi::xml_node>& out) {
    pugi::xml_node n = node.first_child();
    while (n) {
        if (n.type() == pugi::node_element) {
            // A match is added before its children are visited and is still searched itself, so
            // nested elements of the same name follow their outer one. The list is appended to,
            // not cleared.
            if (name == n.name()) out.push_back(n);
            if (n.first_child()) {
                n = n.first_child();
                continue;
            }
        }
        while (!n.next_sibling() && n != node) n = n.parent();
        if (n == node) break;
        n = n.next_sibling();
    }
}

bool XMLHelpers::ForEachRow(std::string_view path, const std::function<void(const pugi::xml_node&)>& row) {
    const auto doc = LoadXML(path);
    if (!doc) return false;
    // The document dies when this function returns, so a callback must copy what it keeps, not
    // store nodes or text pointers. A root without rows still returns true.
    for (pugi::xml_node n : doc->document_element().children())
        if (n.type() == pugi::node_element) row(n);
    return true;
}
