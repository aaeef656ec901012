/*
 * Turns a parsed reply into indented text by mutual recursion: LogResponse writes a dictionary and
 * LogResponseList a list, and both pass their values to LogValue, which goes back to one of them
 * for a nested container or writes a scalar and ends the line. All levels append to one string
 * stream. The time conversion at the end stands apart from this.
 */
#include "backend/Helpers.h"

#include "core/util/Json.h"
#include "core/util/Log.h"

namespace Tavlin::Ombrel {
namespace {

void indent(std::ostringstream& b, int level) {
    for (int i = 0; i < level; ++i) b << '\t';
}

// Text goes out raw, without quotes or escapes, so the text 5 and the number 5 look the same in
// the dump.
std::string scalarText(const hf::Variant& v) {
    if (const std::string* s = v.getString()) return *s;
    return Core::Json::Serialize(v);
}

}  // namespace

void Helpers::LogResponse(const hf::VariantDict& dictionary, int indentLevel, std::ostringstream* builder) {
    if (dictionary.empty()) return;
    std::ostringstream own;
    // Nested calls pass their builder on, so only an outermost call without one logs, once for the
    // whole tree.
    std::ostringstream& b = builder ? *builder : own;
    indent(b, indentLevel);
    b << "{\n";
    for (const auto& entry : dictionary) {
        indent(b, indentLevel + 1);
        b << entry.key << ": ";
        LogValue(entry.value, indentLevel + 1, b, entry.value.isList() || entry.value.isDict());
    }
    indent(b, indentLevel);
    b << "}\n";
    // The library's debug facade drops it: reply bodies never reach the program's log.
    if (!builder) Core::Log::Debug(own.str());
}

void Helpers::LogValue(const hf::Variant& value, int indentLevel, std::ostringstream& builder,
                       bool injectNewLine) {
    if (injectNewLine) builder << '\n';
    if (const hf::VariantDict* d = value.getDict()) {
        // An empty nested dictionary writes nothing, which leaves just its key and the line break.
        LogResponse(*d, indentLevel + 1, &builder);
    } else if (const hf::VariantList* l = value.getList()) {
        LogResponseList(*l, indentLevel + 1, builder);
    } else {
        builder << scalarText(value) << '\n';
    }
}

void Helpers::LogResponseList(const hf::VariantList& list, int indentLevel, std::ostringstream& builder) {
    indent(builder, indentLevel);
    builder << "{\n";
    for (const auto& v : list) LogValue(v, indentLevel, builder, false);
    indent(builder, indentLevel);
    builder << "}\n";
}

hf::DateTime Helpers::EpochTimeToUTCTime(std::int64_t seconds) {
    return hf::DateTime::fromSecondsSinceEpoch(seconds);
}

}  // namespace Tavlin::Ombrel
