// The real content, changed on purpose: `pullback validate` refuses what would
// leave the game stuck, and no change at all, however wild, crashes or hangs
// the validator or the game started on it.

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "support/Process.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;
using pullback::test::ReadFile;
using pullback::test::RunProgram;

// The tests only read from here. They edit the copy under dir_, so a failed or aborted test leaves
// the real content as it was.
const fs::path kContent = PULLBACK_CONTENT_DIR;

class ContentMutation : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test's name make the directory unique, so tests running side by
        // side in separate processes don't remove each other's copy.
        dir_ = fs::path(::testing::TempDir()) /
               ("pullback_mutant_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        Reset();
    }
    void TearDown() override { fs::remove_all(dir_); }

    // A fresh copy of the real content.
    void Reset() {
        // The old copy has to go first: fs::copy with only the recursive option fails on files
        // that already exist. Whatever a run left in the directory, such as trace.jsonl, goes with
        // it.
        fs::remove_all(dir_);
        fs::copy(kContent, dir_, fs::copy_options::recursive);
    }
    // Replaces the first `from` in a content file with `to`.
    void Edit(const std::string& file, const std::string& from, const std::string& to) {
        std::string text = ReadFile(dir_ / file);
        const auto at = text.find(from);
        // The text has to match exactly, spacing included. If it is missing, the test fails here
        // and Edit returns before it writes the file.
        ASSERT_NE(at, std::string::npos) << from << " not in " << file;
        text.replace(at, from.size(), to);
        // The temporary stream is closed at the end of this statement, so the whole text is in the
        // file before Validate starts the program.
        std::ofstream(dir_ / file, std::ios::binary | std::ios::trunc) << text;
    }
    pullback::test::ProcessResult Validate() {
        return RunProgram(PULLBACK_BIN, {"validate", "--content", dir_.string()},
                          dir_.parent_path());
    }

    fs::path dir_;
};

TEST_F(ContentMutation, TheRealContentIsPlayable) {
    const auto r = Validate();
    EXPECT_EQ(r.code, 0) << r.out << r.err;
}

TEST_F(ContentMutation, ContentThatWouldLeaveThePlayerStuckIsRefused) {
    struct Case {
        const char* what;
        const char* file;
        std::string from, to;
        std::string message;  // part of the report
    };
    // Each edit leaves valid JSON behind, so the refusal has to come from a check on the content
    // and not from the parser. That is why the spacing row also cuts the comma in front of the
    // field.
    const Case cases[] = {
        {"no finish in the finish chunk", "templates/chunk_finish.json",
         R"("name": "PlayerWinPoint")", R"("name": "PlayerWinPont")",
         "no chunk holds \"PlayerWinPoint\": the road has no finish"},
        {"an empty level catalogue", "tutorial.scene.json",
         R"("levels": [{"levelChunks": ["$Chunk_Tutorial", "$Chunk_Finish"]}])", R"("levels": [])",
         "tutorial.scene.json: : LevelManager#LevelManager/levels: the level catalogue is empty"},
        {"a level without chunks", "tutorial.scene.json",
         R"({"levelChunks": ["$Chunk_Tutorial", "$Chunk_Finish"]})", R"({"levelChunks": []})",
         "levels/0 (level 1): no road chunks"},
        {"a level naming a missing template", "tutorial.scene.json", R"("$Chunk_Tutorial")",
         R"("$Chunk_Nowhere")", "no template named \"Chunk_Nowhere\""},
        {"no ground", "parts/managers.json", R"("name": "WholeGroundCollider")",
         R"("name": "Ground")", "an object named \"WholeGroundCollider\" with a BoxCollider"},
        {"no car", "parts/car.json", R"("tag": "Car")", R"("tag": "Untagged")",
         "an object tagged \"Car\" with a PlayerCar"},
        {"chunks without a spacing", "parts/managers.json", R"(, "chunkSpacing": 1589.5)", "",
         "chunkSpacing must be above 0"},
        {"no boot", "boot.scene.json", R"({"type": "Loading"})", R"({"type": "Mesh"})",
         "boot.scene.json: : the game needs a Loading behaviour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Edits would otherwise pile up from case to case, and an earlier mistake could cause the
        // refusal.
        Reset();
        Edit(c.file, c.from, c.to);
        const auto r = Validate();
        EXPECT_EQ(r.code, 1) << r.out << r.err;
        // The exit code alone could stem from some other mistake, so the report must also name the
        // one this case made.
        EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    }
}

// Random changes to the content's JSON values: each mutant is validated, and
// when it passes, played for a few seconds. Either way the program must end
// with a verdict (0 or 1 for validate, 0 for a run), never a crash or a hang.
class Mutator {
  public:
    // The seed is the only source of chance: with the same content and standard library, it picks
    // the same file and the same changes again.
    explicit Mutator(unsigned seed) : random_(seed) {}

    void Mutate(Json& value) {
        // The root is in the list too, so it is never empty and the whole document can turn into
        // null or a number. It is collected anew on each call because a change can free the values
        // that older pointers refer to.
        std::vector<Json*> all;
        Collect(value, all);
        Json& target = *all[Pick(all.size())];
        switch (Pick(9)) {
            case 0:
                target = nullptr;
                break;
            case 1:
                target = -target.dump().size();
                break;
            // 3.5e38 fits a double but is above the largest IEEE float, about 3.4e38, so the
            // number is valid JSON that overflows when narrowed to float.
            case 2:
                target = 3.5e38 * (Pick(2) ? 1 : -1);
                break;
            // Turns a value into a string of its own JSON text: 5 becomes "@5".
            case 3:
                target = std::string("@") + target.dump();
                break;
            case 4:
                target = Json::array({target, target});
                break;
            // An array is emptied but stays an array; an object is emptied, and a plain value such
            // as 5 becomes {}.
            case 5:
                target = target.is_array() ? Json::array() : Json::object();
                break;
            case 6:
                target = 2147483647;
                break;
            // Values other than arrays are left alone by this pick. The check for empty also keeps
            // Pick from being asked for one of zero.
            case 7:
                if (target.is_array() && !target.empty()) {
                    target.erase(target.begin() + static_cast<long>(Pick(target.size())));
                }
                break;
            // Reached for 8 only. ordered_json keeps the keys in file order, so the first key as
            // written is dropped, not the first by alphabet.
            default:
                if (target.is_object() && !target.empty()) {
                    target.erase(target.begin());
                }
                break;
        }
    }
    // Returns 0 to n - 1. n must be at least 1, as 0 - 1 wraps round to the largest size_t.
    std::size_t Pick(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_);
    }

  private:
    static void Collect(Json& value, std::vector<Json*>& all) {
        all.push_back(&value);
        if (value.is_structured()) {
            for (auto& child : value) {
                Collect(child, all);
            }
        }
    }
    std::mt19937 random_;
};

TEST_F(ContentMutation, NoRandomChangeCrashesTheValidatorOrTheGame) {
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(kContent)) {
        if (entry.path().extension() == ".json") {
            files.push_back(fs::relative(entry.path(), kContent));
        }
    }
    // Directory iteration has no fixed order; without the sort, a seed could pick a different file
    // on another machine.
    std::sort(files.begin(), files.end());
    ASSERT_FALSE(files.empty());
    constexpr int kMutants = 40;
    int accepted = 0;
    for (int seed = 1; seed <= kMutants; ++seed) {
        Reset();
        Mutator mutator(static_cast<unsigned>(seed));
        const fs::path file = files[mutator.Pick(files.size())];
        Json json = Json::parse(ReadFile(dir_ / file));
        // Each change works on the result of the one before, so a later one can wipe out an
        // earlier one.
        for (int n = 0; n < 3; ++n) {
            mutator.Mutate(json);
        }
        std::ofstream(dir_ / file, std::ios::binary | std::ios::trunc) << json.dump(1);
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + file.string());
        const auto verdict = Validate();
        ASSERT_TRUE(verdict.code == 0 || verdict.code == 1) << verdict.code << verdict.err;
        if (verdict.code == 0) {
            ++accepted;
            // Only a mutant that the validator accepts is played. The trace goes into dir_, so the
            // next Reset or TearDown removes it.
            const auto run = RunProgram(PULLBACK_BIN,
                                        {"run", "--content", dir_.string(), "--fresh", "--seconds",
                                         "4", "--trace", (dir_ / "trace.jsonl").string()},
                                        dir_.parent_path());
            EXPECT_TRUE(run.code == 0 || run.code == 1) << run.code << run.err;
        }
    }
    // The count goes into the test report without being checked. It tells how many of the 40
    // mutants got as far as the game.
    RecordProperty("accepted", accepted);
}

}  // namespace
