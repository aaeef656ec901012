// Every class of the program is defined once: two definitions of one name in one program break
// the one-definition rule silently (the linker keeps either one's inline members).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

// "class Name {" or "class Name : public Base {" at the start of a line of a header, outside
// any namespace a file opens for itself; nested and forward declarations do not match.
std::vector<std::string> classesDefinedIn(const std::filesystem::path& header) {
    static const std::regex definition(
        R"(^(class|struct) ([A-Za-z_][A-Za-z0-9_]*)( final)?( *:[^;{]*)? *\{)");
    std::vector<std::string> names;
    std::ifstream in(header);
    std::string line, scope;
    for (std::string text; std::getline(in, text);) {
        if (text.rfind("namespace ", 0) == 0) scope = text.substr(10, text.find(' ', 10) - 10) + "::";
        if (text.rfind("}  // namespace", 0) == 0) scope.clear();
        std::smatch m;
        if (std::regex_search(text, m, definition)) names.push_back(scope + m[2].str());
    }
    return names;
}

TEST(OneDefinition, NoClassIsDefinedInTwoHeaders) {
    const std::filesystem::path root = std::filesystem::path(HF_TESTS_DIR).parent_path();
    std::map<std::string, std::set<std::string>> where;
    for (const char* folder : {"engine", "platform", "core", "backend", "run", "weapons", "ui", "progression",
                               "store", "engagement", "app"})
        for (const auto& e : std::filesystem::recursive_directory_iterator(root / folder))
            if (e.path().extension() == ".h")
                for (const std::string& name : classesDefinedIn(e.path()))
                    where[name].insert(std::filesystem::relative(e.path(), root).string());
    ASSERT_GT(where.size(), 100u) << "the headers were read";
    for (const auto& [name, headers] : where) {
        std::string list;
        for (const std::string& h : headers) list += " " + h;
        EXPECT_EQ(headers.size(), 1u) << name << " is defined in" << list;
    }
}

}  // namespace
