// The layers: engine/ includes only engine/; platform/ only engine/ and platform/; core/ only
// engine/, platform/ and core/. A later subsystem reaches core through core/app/Hooks.h.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

const std::set<std::string> kFolders = {"engine", "platform",    "core",  "run",     "weapons",
                                        "ui",     "progression", "store", "backend", "engagement",
                                        "app",    "tests",       "bench"};
const std::map<std::string, std::set<std::string>> kAllowed = {
    {"engine", {"engine"}},
    {"platform", {"engine", "platform"}},
    {"core", {"engine", "platform", "core"}},
};

// "line N: folder/..." for each quoted include of a project folder the layer may not use.
std::vector<std::string> violations(const std::string& layer, std::istream& text) {
    std::vector<std::string> out;
    const std::set<std::string>& allowed = kAllowed.at(layer);
    std::string line;
    for (int n = 1; std::getline(text, line); ++n) {
        std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line[at] != '#') continue;
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || line.compare(at, 7, "include") != 0) continue;
        const std::size_t open = line.find('"', at);
        const std::size_t slash = open == std::string::npos ? open : line.find('/', open);
        const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (slash == std::string::npos || close == std::string::npos || slash > close) continue;
        const std::string folder = line.substr(open + 1, slash - open - 1);
        if (kFolders.count(folder) && !allowed.count(folder))
            out.push_back("line " + std::to_string(n) + ": " + line.substr(open + 1, close - open - 1));
    }
    return out;
}

TEST(LayerTest, TheCheckFindsAnIncludeOfALaterFolderOnly) {
    struct Case {
        const char* layer;
        const char* text;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"core", "#include \"core/Hollowfield.h\"\n#include \"engine/Log.h\"\n#include <vector>\n", {}},
        {"core",
         "#include \"platform/DevicePlugins.h\"\n  #  include \"ui/UIHelpers.h\"\n",
         {"line 2: ui/UIHelpers.h"}},
        {"platform", "#include \"core/Hollowfield.h\"\n", {"line 1: core/Hollowfield.h"}},
        {"engine",
         "#include \"engine/ui/SpriteText.h\"\n#include \"Local.h\"\n// #include \"run/x.h\"\n",
         {}},
        {"engine", "#include \"platform/GamepadService.h\"\n", {"line 1: platform/GamepadService.h"}},
    };
    for (const Case& c : cases) {
        std::istringstream text(c.text);
        EXPECT_EQ(violations(c.layer, text), c.expected) << c.layer << ": " << c.text;
    }
}

TEST(LayerTest, EnginePlatformAndCoreIncludeNoLaterFolder) {
    const std::filesystem::path root = std::filesystem::path(HF_TESTS_DIR).parent_path();
    std::size_t files = 0;
    for (const auto& [layer, allowed] : kAllowed) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / layer)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            ++files;
            std::ifstream in(entry.path());
            for (const std::string& v : violations(layer, in))
                ADD_FAILURE() << std::filesystem::relative(entry.path(), root).string() << " " << v;
        }
    }
    EXPECT_GT(files, 0u);
}

}  // namespace
