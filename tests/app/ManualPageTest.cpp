// The manual page and the README against the program itself: every option and command that
// `topple --help-all` lists is described in the manual page.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "support/RunProgram.h"

namespace {
std::string fileText(const std::string& relative) {
    std::ifstream in(std::string(TOPPLE_SOURCE_DIR) + "/" + relative);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

TEST(ManualPageTest, EveryOptionAndCommandOfTheProgramIsInTheManualPage) {
    const auto help = topple::test::runTopple("--help-all");
    ASSERT_EQ(help.exitCode, 0);
    // The manual page is roff: its dashes are written \-.
    std::string page = fileText("packaging/topple.6");
    ASSERT_FALSE(page.empty());
    page = std::regex_replace(page, std::regex(R"(\\-)"), "-");

    std::set<std::string> options;
    const std::regex option(R"(--[a-z][a-z0-9-]*)");
    for (auto it = std::sregex_iterator(help.out.begin(), help.out.end(), option);
         it != std::sregex_iterator(); ++it)
        options.insert(it->str());
    EXPECT_GT(options.size(), 10u) << help.out;
    for (const auto& o : options)
        EXPECT_NE(page.find(o), std::string::npos) << o << " is not in packaging/topple.6";

    // Commands are the help's unindented lines, their own commands the lines indented by four
    // under "Subcommands:"; each has its line in the synopsis, e.g. ".B topple prefs list".
    std::istringstream lines(help.out);
    std::string line, parent;
    bool underSubcommands = false;
    const std::regex command(R"(^( *)([a-z][a-z0-9-]*)( .*)?$)");
    std::smatch m;
    int commands = 0;
    while (std::getline(lines, line)) {
        if (line.find("Subcommands:") != std::string::npos) {
            underSubcommands = true;
            continue;
        }
        if (!std::regex_match(line, m, command)) continue;
        std::string path;
        if (m[1].length() == 0) {
            parent = m[2].str();
            underSubcommands = false;
            path = parent;
        } else if (underSubcommands && m[1].length() == 4) {
            path = parent + " " + m[2].str();
        } else {
            continue;
        }
        ++commands;
        EXPECT_NE(page.find(".B topple " + path), std::string::npos)
            << "'topple " << path << "' has no synopsis line in packaging/topple.6";
    }
    EXPECT_GT(commands, 3);
}

TEST(ManualPageTest, TheReadmeStartsWithBothWaysToGetTheGameAndNamesVersion) {
    const std::string readme = fileText("README.md");
    const std::string start = readme.substr(0, readme.find("\n## "));
    EXPECT_NE(start.find("apt install ./build/package/topple_"), std::string::npos) << "the package, first";
    EXPECT_NE(start.find("scripts/play"), std::string::npos) << "and the build from source";
    EXPECT_NE(readme.find("--version"), std::string::npos);
}
