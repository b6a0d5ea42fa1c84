// Where `pullback` finds its content when none is given: beside the program,
// in the install layout, or in the source tree above a build.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <unistd.h>

#include "cli/ContentDir.h"

namespace pb::cli {
namespace {

namespace fs = std::filesystem;

class ContentDirSearch : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::path(::testing::TempDir()) /
                ("pullback_contentdir_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    // A folder under the root; with `list`, a content folder with its scene list.
    fs::path Folder(const std::string& relative, bool list = false) {
        const fs::path dir = root_ / relative;
        fs::create_directories(dir);
        if (list) {
            std::ofstream(dir / "scenes.json") << R"({"scenes": []})";
        }
        return dir;
    }

    fs::path root_;
};

TEST_F(ContentDirSearch, FindsTheFirstLayoutThatHoldsASceneList) {
    struct Case {
        const char* name;
        std::vector<const char*> contentFolders;  // each with a scene list
        std::vector<const char*> bareFolders;     // without one
        const char* programDir;
        const char* expected;  // relative to the root; "" for none
    };
    const Case cases[] = {
        {"beside the program", {"release/content"}, {}, "release", "release/content"},
        {"installed", {"usr/share/pullback/content"}, {}, "usr/bin", "usr/share/pullback/content"},
        {"a build in the source tree", {"repo/content"}, {}, "repo/build/default", "repo/content"},
        {"beside wins over the source tree",
         {"repo/build/default/content", "repo/content"},
         {},
         "repo/build/default",
         "repo/build/default/content"},
        {"a folder without a scene list is passed over",
         {"repo/content"},
         {"repo/build/default/content"},
         "repo/build/default",
         "repo/content"},
        {"nothing anywhere", {}, {"somewhere/content"}, "somewhere", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(root_);
        for (const char* dir : c.contentFolders) {
            Folder(dir, true);
        }
        for (const char* dir : c.bareFolders) {
            Folder(dir);
        }
        const fs::path programDir = Folder(c.programDir);
        const std::string expected =
            std::string(c.expected).empty() ? "" : (root_ / c.expected).lexically_normal().string();
        EXPECT_EQ(FindContentDir(programDir), expected);
    }
}

TEST_F(ContentDirSearch, TheRunningProgramsFolderIsKnownWithoutItsName) {
    // The test binary itself: the system names it, whatever argv[0] says.
    EXPECT_TRUE(fs::exists(ProgramDir("no-such-program") / "pullback_tests"))
        << ProgramDir("no-such-program");
}

}  // namespace
}  // namespace pb::cli
