// The view layer's folders depend in one direction, bottom to top: core, detail, drawing, layout,
// hosted, controls, host, testing. A file includes headers of its own folder and of the folders
// below it, never of one above it (nor the umbrella ui.hpp), so that no two folders include each
// other, however indirectly.

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::vector<std::string> folderOrder = {"core",   "detail",   "drawing", "layout",
                                              "hosted", "controls", "host",    "testing"};

int rankOf(const std::string& folder) {
    auto it = std::find(folderOrder.begin(), folderOrder.end(), folder);
    return it == folderOrder.end() ? -1 : int(it - folderOrder.begin());
}

// The view layer's headers that `text`, a file of `folder`, includes against the direction: of a
// folder above `folder`, of a folder outside the order, or the umbrella header.
std::vector<std::string> includesAgainstDirection(const std::string& folder,
                                                  const std::string& text) {
    static const std::regex include(R"(^\s*#\s*include\s*"platform/ui/([^"]+)\")");
    std::vector<std::string> wrong;
    int own = rankOf(folder);
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_search(line, match, include))
            continue;
        std::string path = match[1];
        auto slash = path.find('/');
        int target = slash == std::string::npos ? -1 : rankOf(path.substr(0, slash));
        if (own < 0 || target < 0 || target > own)
            wrong.push_back(path);
    }
    return wrong;
}

// Every include against the direction under `root` (platform/ui), as "file -> header".
std::vector<std::string> wrongIncludesUnder(const fs::path& root) {
    std::vector<std::string> wrong;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const fs::path& path = entry.path();
        if (!entry.is_regular_file() || (path.extension() != ".hpp" && path.extension() != ".cpp"))
            continue;
        fs::path relative = fs::relative(path, root);
        if (relative.begin() == relative.end() || std::next(relative.begin()) == relative.end())
            continue;  // the umbrella header and the notes beside the folders
        std::ifstream file(path);
        std::stringstream text;
        text << file.rdbuf();
        for (const auto& header : includesAgainstDirection(relative.begin()->string(), text.str()))
            wrong.push_back(relative.string() + " -> " + header);
    }
    std::sort(wrong.begin(), wrong.end());
    return wrong;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines)
        out += line + "\n";
    return out;
}

void write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

}  // namespace

TEST(FolderDirection, NoFileOfTheViewLayerIncludesAgainstTheDirection) {
    fs::path root = fs::path(TALLOWMARK_TEST_DATA).parent_path() / "platform" / "ui";
    for (const auto& folder : folderOrder)
        ASSERT_TRUE(fs::is_directory(root / folder)) << (root / folder);
    auto wrong = wrongIncludesUnder(root);
    EXPECT_TRUE(wrong.empty()) << joined(wrong);
}

TEST(FolderDirection, AnIncludeGoesDownOrStaysInItsFolder) {
    struct Case {
        std::string folder;
        std::string line;
        bool againstDirection;
    };
    const std::vector<Case> cases = {
        {"host", R"(#include "platform/ui/core/Node.hpp")", false},
        {"layout", R"(#include "platform/ui/layout/Stack.hpp")", false},
        {"controls", R"(#include "platform/ui/hosted/HostedNode.hpp")", false},
        {"core", R"(#include "platform/foundation/MainQueue.hpp")", false},
        {"core", R"(// #include "platform/ui/host/Host.hpp" was here)", false},
        {"core", R"(#include "platform/ui/host/Host.hpp")", true},
        {"drawing", R"(  #  include "platform/ui/controls/Alert.hpp")", true},
        {"detail", R"(#include "platform/ui/layout/ScrollView.hpp")", true},
        {"layout", R"(#include "platform/ui/ui.hpp")", true},
        {"controls", R"(#include "platform/ui/widgets/Slider.hpp")", true},
        {"widgets", R"(#include "platform/ui/core/Node.hpp")", true},
    };
    for (const auto& c : cases) {
        bool wrong = !includesAgainstDirection(c.folder, c.line).empty();
        EXPECT_EQ(wrong, c.againstDirection) << c.folder << ": " << c.line;
    }
}

TEST(FolderDirection, ATreeWithACycleIsReportedFileByFile) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    fs::path root = dir.path().toStdString();
    write(root / "core" / "Element.hpp",
          "#pragma once\n#include \"platform/ui/host/Animation.hpp\"\n");
    write(root / "host" / "Animation.hpp",
          "#pragma once\n#include \"platform/ui/core/Node.hpp\"\n");
    write(root / "drawing" / "Text.cpp", "#include \"platform/ui/drawing/Text.hpp\"\n");
    write(root / "ui.hpp", "#include \"platform/ui/testing/TestHost.hpp\"\n");
    EXPECT_EQ(wrongIncludesUnder(root),
              std::vector<std::string>{"core/Element.hpp -> host/Animation.hpp"});
}
