// The layers, as one table: each folder and the folders it may include. The services (backend/,
// engagement/analytics/) sit below the game folders; where a lower layer must call a higher one,
// the higher installs the call through a named hook (core/app/Hooks.h and the services' own).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Folders = std::set<std::string>;

// Defined before kLayers, which copies these sets while it is initialised.
const Folders kBelowCore = {"engine", "platform", "core"};
// The game folders may include one another in both directions. app is not in the set, so a game
// file that includes an app/ header is reported.
const Folders kGame = {"engine",    "platform", "core", "backend",     "engagement/analytics",
                       "run",       "weapons",  "ui",   "progression", "store",
                       "engagement"};
// Empty stands for no limit, not for nothing allowed: violations() returns early on it.
const Folders kAnything = {};  // the program, tests, benchmarks and fuzzers include any folder

// folder -> the folders its files may include (a folder always includes itself).
const std::map<std::string, Folders> kLayers = {
    {"engine", {"engine"}},
    {"platform", {"engine", "platform"}},
    {"core", kBelowCore},
    {"backend", {"engine", "platform", "core", "backend"}},
    {"engagement/analytics", {"engine", "platform", "core", "engagement/analytics"}},
    {"run", kGame},
    {"weapons", kGame},
    {"ui", kGame},
    {"progression", kGame},
    {"store", kGame},
    {"engagement", kGame},
    {"app", kAnything},
    {"tests", kAnything},
    {"bench", kAnything},
    {"fuzz", kAnything},
};

// The layer folder of a path: the longest folder of the table it lies in.
std::string layerOf(const std::string& path) {
    // The slash is part of the comparison, so "engineering/x.h" does not count as engine.
    // "engagement/analytics/Analytics.h" fits both engagement and engagement/analytics, and the
    // longer one wins. A path outside the table, such as "Local.h", gives an empty string.
    std::string best;
    for (const auto& [folder, allowed] : kLayers)
        if (path.compare(0, folder.size() + 1, folder + "/") == 0 && folder.size() > best.size())
            best = folder;
    return best;
}

// "line N: folder/..." for each quoted include of a project folder that `layer` may not use.
std::vector<std::string> violations(const std::string& layer, std::istream& text) {
    std::vector<std::string> out;
    // at() throws for a layer without a row, the empty string included, so callers pass a folder
    // that layerOf() found.
    const Folders& allowed = kLayers.at(layer);
    if (allowed.empty()) return out;
    std::string line;
    for (int n = 1; std::getline(text, line); ++n) {
        // The first character that is not blank must be '#', which also passes over an include
        // behind "//".
        std::size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line[at] != '#') continue;
        // Blanks are allowed after the '#' as well, so "  #  include" is recognised.
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || line.compare(at, 7, "include") != 0) continue;
        const std::size_t open = line.find('"', at);
        // An include in angle brackets has no quote, so open is npos; close takes that value and
        // the line is skipped below.
        const std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close == std::string::npos) continue;
        const std::string path = line.substr(open + 1, close - open - 1);
        const std::string folder = layerOf(path);
        // An empty folder means the header is in no layer, so there is nothing to judge. A layer's
        // own headers pass even if its row left itself out. For core, "ui/UIHelpers.h" gives ui,
        // which is neither core nor in its row, and is reported.
        if (!folder.empty() && folder != layer && !allowed.count(folder))
            out.push_back("line " + std::to_string(n) + ": " + path);
    }
    return out;
}

TEST(LayerTest, TheTableAllowsAndRefusesIncludesByLayer) {
    struct Case {
        const char* file;
        const char* text;
        std::vector<std::string> expected;
    };
    // "engine/ui/SpriteText.h" belongs to engine, because a layer is matched from the start of the
    // path and the inner ui does not count. backend and engagement/analytics are refused in both
    // directions: neither row names the other.
    const Case cases[] = {
        {"core/Content.cpp",
         "#include \"core/Hollowfield.h\"\n#include \"engine/Log.h\"\n#include <vector>\n",
         {}},
        {"core/x.cpp",
         "#include \"platform/DevicePlugins.h\"\n  #  include \"ui/UIHelpers.h\"\n",
         {"line 2: ui/UIHelpers.h"}},
        {"platform/x.cpp", "#include \"core/Hollowfield.h\"\n", {"line 1: core/Hollowfield.h"}},
        {"engine/x.cpp",
         "#include \"engine/ui/SpriteText.h\"\n#include \"Local.h\"\n// #include \"run/x.h\"\n",
         {}},
        {"engine/x.cpp", "#include \"platform/GamepadService.h\"\n", {"line 1: platform/GamepadService.h"}},
        {"backend/Zentro.cpp",
         "#include \"core/app/Hooks.h\"\n#include \"ui/popups/script_popupManager.h\"\n",
         {"line 2: ui/popups/script_popupManager.h"}},
        {"backend/Zentro.cpp",
         "#include \"engagement/analytics/Analytics.h\"\n",
         {"line 1: engagement/analytics/Analytics.h"}},
        {"engagement/analytics/x.cpp",
         "#include \"engagement/analytics/Analytics.h\"\n#include \"engagement/AdManager.h\"\n"
         "#include \"run/script_trackables.h\"\n#include \"backend/Zentro.h\"\n",
         {"line 2: engagement/AdManager.h", "line 3: run/script_trackables.h", "line 4: backend/Zentro.h"}},
        {"engagement/AdManager.cpp",
         "#include \"engagement/analytics/Analytics.h\"\n#include \"progression/x.h\"\n",
         {}},
        {"progression/missions/x.cpp",
         "#include \"backend/Zentro.h\"\n#include \"ui/hud/script_HUDMenu.h\"\n",
         {}},
        {"app/x.cpp", "#include \"progression/x.h\"\n#include \"tests/support/EngineFixture.h\"\n", {}},
    };
    for (const Case& c : cases) {
        std::istringstream text(c.text);
        // The file names need not exist; they just select the row that the text is judged by.
        EXPECT_EQ(violations(layerOf(c.file), text), c.expected) << c.file << ": " << c.text;
    }
}

TEST(LayerTest, EveryFolderIncludesOnlyWhatItsLayerMay) {
    const std::filesystem::path root = std::filesystem::path(HF_TESTS_DIR).parent_path();
    std::size_t files = 0;
    std::set<std::string> layersSeen;
    for (const auto& [top, unused] : kLayers) {
        if (top.find('/') != std::string::npos) continue;  // walked with its parent folder
        // A row whose folder is missing makes this throw, which fails the test.
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root / top)) {
            const std::string ext = entry.path().extension().string();
            if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            ++files;
            const std::string path = std::filesystem::relative(entry.path(), root).generic_string();
            // Taken from the file's own path and not from top, so a file in engagement/analytics
            // is held to that narrower row although the walk started at engagement.
            const std::string layer = layerOf(path);
            // Gathered for the check after the walk, where a row that no file fell into fails,
            // nested rows included.
            layersSeen.insert(layer);
            std::ifstream in(entry.path());
            for (const std::string& v : violations(layer, in)) ADD_FAILURE() << path << " " << v;
        }
    }
    // Catches a walk that read nothing and so found nothing to report.
    EXPECT_GT(files, 0u);
    for (const auto& [folder, unused] : kLayers)
        EXPECT_TRUE(layersSeen.count(folder)) << folder << " has no files";
}

// A new code folder needs its row: every folder of the repository with sources is in the table.
TEST(LayerTest, EveryCodeFolderHasARow) {
    const std::filesystem::path root = std::filesystem::path(HF_TESTS_DIR).parent_path();
    // Top-level folders that may hold .h or .cpp files without needing a row, such as generated
    // ones under build.
    const std::set<std::string> notCode = {"build", "cmake", "docs", "resources", "scripts"};
    for (const auto& entry : std::filesystem::directory_iterator(root)) {
        const std::string name = entry.path().filename().string();
        // Files at the root and folders starting with a dot, such as .git, are passed over as
        // well.
        if (!entry.is_directory() || name.front() == '.' || notCode.count(name)) continue;
        bool hasSources = false;
        for (const auto& f : std::filesystem::recursive_directory_iterator(entry.path())) {
            const std::string ext = f.path().extension().string();
            if (f.is_regular_file() && (ext == ".h" || ext == ".cpp")) {
                hasSources = true;
                // One source file settles the question, so the rest of the tree is not walked.
                break;
            }
        }
        // A folder without .h or .cpp files needs no row until the first one is added.
        if (!hasSources) continue;
        EXPECT_TRUE(kLayers.count(name)) << name << "/ holds sources but has no row in the layer table";
    }
}

}  // namespace
