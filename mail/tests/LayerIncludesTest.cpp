// Layers only look down: no source file of a layer includes a header of a layer above it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// "path:line: text" for every include of the tree's folder that names one of the folders.
std::vector<std::string> IncludesOf(const std::string& folder, const std::vector<std::string>& above)
{
    std::string alternatives;
    for (const std::string& name : above)
        alternatives += (alternatives.empty() ? "" : "|") + name;
    const std::regex include("^\\s*#\\s*include\\s*[\"<](" + alternatives + ")/");
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(fs::path(CALVORO_SOURCE_DIR) / folder)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path());
        std::string line;
        for (int number = 1; std::getline(in, line); ++number)
            if (std::regex_search(line, include))
                found.push_back(entry.path().string() + ":" + std::to_string(number) + ": " + line);
    }
    return found;
}

} // namespace

TEST(LayerIncludes, NoLayerIncludesALayerAboveIt)
{
    struct Layer {
        const char* folder;
        std::vector<std::string> above;
    };
    const Layer layers[] = {
        {"platform", {"foundation", "modules", "mail", "mailui", "settings", "shell"}},
        {"foundation", {"modules", "mail", "mailui", "settings", "shell"}},
        {"modules", {"mail", "mailui", "settings", "shell"}},
        {"mail", {"mailui", "settings", "shell"}},
        {"mailui", {"settings", "shell"}},
        {"settings", {"shell"}},
    };
    for (const Layer& layer : layers) {
        SCOPED_TRACE(layer.folder);
        const std::vector<std::string> found = IncludesOf(layer.folder, layer.above);
        std::string listed;
        for (const std::string& line : found)
            listed += line + "\n";
        EXPECT_TRUE(found.empty()) << listed;
    }
}

// The check sees an include of a higher layer when one is there.
TEST(LayerIncludes, FindsAnIncludeOfTheShellInTheShell)
{
    EXPECT_FALSE(IncludesOf("shell", {"shell"}).empty());
}
