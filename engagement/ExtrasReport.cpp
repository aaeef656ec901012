#include "engagement/ExtrasReport.h"

#include <vector>

#include "engine/StaticRegistry.h"

namespace hf::engagement {
namespace {
std::vector<std::string> s_lines;
HF_STATIC_RESET(extrasReport) {
    s_lines.clear();
}
// A session that nobody reads keeps only the latest lines.
constexpr std::size_t kMaxLines = 64;
}  // namespace

void reportExtras(std::string line) {
    if (s_lines.size() >= kMaxLines) s_lines.erase(s_lines.begin());
    s_lines.push_back(std::move(line));
}

void tellExtras(std::ostream& out) {
    for (const std::string& line : s_lines) out << line << "\n";
    s_lines.clear();
}

}  // namespace hf::engagement
