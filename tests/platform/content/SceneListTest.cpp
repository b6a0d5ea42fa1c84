// The content folder's build list of scenes: which file each index loads, and
// a broken list reported without taking a single path from it.

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/EngineFixture.h"
#include "platform/content/SceneList.h"
#include "support/CaseName.h"

namespace pb::test {
namespace {

// Checks how a content folder's scene list turns an index into a file name, and what happens when
// the list is absent or broken. A table row gives the list's text, the names wanted from index 0
// upwards and part of the error. The parameterized test writes the folder, reads it with
// SceneList::Read and compares. A second fixture runs the same rules through the world, where a
// broken list ends up in the log.
struct ListCase {
    const char* label;
    const char* list;                // nullptr: the folder has no list
    std::vector<std::string> files;  // FileName(0), FileName(1), ...
    const char* error;               // "" when the list is fine
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.label; }

class SceneListTest : public EngineFixture, public ::testing::WithParamInterface<ListCase> {};

TEST_P(SceneListTest, NamesTheFileOfEachIndex) {
    const ListCase& c = GetParam();
    std::map<std::string, std::string> files;
    // A null list writes no file at all, which is a valid folder and not an error, unlike a list
    // that cannot be parsed.
    if (c.list != nullptr) {
        files[SceneList::kFileName] = c.list;
    }
    files["other.json"] = "{}";
    const std::string dir = WriteFiles(files);
    std::vector<ContentError> errors;
    const SceneList list = SceneList::Read(dir, errors);
    // Rows may ask past the end of the list: Listed has two entries, and index 2 falls back to
    // scene2.scene.json.
    for (std::size_t i = 0; i < c.files.size(); ++i) {
        EXPECT_EQ(list.FileName(static_cast<int>(i)), c.files[i]) << "index " << i;
    }
    if (*c.error == '\0') {
        // The message after << is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(errors.empty()) << errors.front().ToString();
    } else {
        // This has to be an ASSERT, since the next line indexes the first error.
        ASSERT_EQ(errors.size(), 1u);
        // Only a part of the text is matched, which keeps the rows free of the folder's path and
        // of the JSON parser's own wording.
        EXPECT_NE(errors[0].ToString().find(c.error), std::string::npos) << errors[0].ToString();
        EXPECT_EQ(list.size(), 0) << "a broken list names nothing";
    }
}

// One bad entry discards the good ones too: in OutOfTheFolder a.scene.json is a fine name, yet
// index 0 gives scene0.scene.json. A path with a folder in it is refused whether it leads up or
// down.
INSTANTIATE_TEST_SUITE_P(
    Lists, SceneListTest,
    ::testing::Values(ListCase{"NoList", nullptr, {"scene0.scene.json", "scene1.scene.json"}, ""},
                      ListCase{"Listed",
                               R"({"scenes": ["boot.scene.json", "play.scene.json"]})",
                               {"boot.scene.json", "play.scene.json", "scene2.scene.json"},
                               ""},
                      ListCase{
                          "NotJson", "{\"scenes\": [", {"scene0.scene.json"}, "is not valid JSON"},
                      ListCase{"NotAList",
                               R"({"scenes": "boot.scene.json"})",
                               {"scene0.scene.json"},
                               "/scenes: expected a list"},
                      ListCase{"NoScenesKey",
                               R"(["boot.scene.json"])",
                               {"scene0.scene.json"},
                               "/scenes: expected a list"},
                      ListCase{"OutOfTheFolder",
                               R"({"scenes": ["a.scene.json", "../secret.json"]})",
                               {"scene0.scene.json", "scene1.scene.json"},
                               "/scenes/1: expected the name"},
                      ListCase{"IntoASubfolder",
                               R"({"scenes": ["sub/a.scene.json"]})",
                               {"scene0.scene.json"},
                               "/scenes/0: expected the name"},
                      ListCase{"NotAText",
                               R"({"scenes": [3]})",
                               {"scene0.scene.json"},
                               "/scenes/0: expected the name"}),
    CaseName());

class SceneListWorld : public EngineFixture {};

TEST_F(SceneListWorld, TheWorldLoadsAnIndexFromTheListAndLogsABrokenList) {
    const std::string dir = WriteFiles({
        {SceneList::kFileName, R"({"scenes": ["first.scene.json"]})"},
        {"first.scene.json", R"({"name": "First", "objects": []})"},
    });
    world->SetContentDir(dir);
    ASSERT_TRUE(world->LoadSceneNow(0)) << (logLines.empty() ? "" : logLines.front());
    EXPECT_EQ(world->sceneName(), "First");
    EXPECT_EQ(world->SceneFile(0), dir + "/first.scene.json");

    // The list is replaced in the folder the world already uses, so setting that same folder again
    // must read it afresh: index 0 goes from first.scene.json back to the default name.
    WriteFiles({{SceneList::kFileName, "not json"}});
    // Without this, lines logged earlier would count towards the single line wanted below.
    logLines.clear();
    world->SetContentDir(dir);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_NE(logLines[0].find("scenes.json"), std::string::npos) << logLines[0];
    EXPECT_EQ(world->SceneFile(0), dir + "/scene0.scene.json");
}

}  // namespace
}  // namespace pb::test
