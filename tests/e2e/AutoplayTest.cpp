// The player bot on the real catalogue: every level is finished within the
// shot limits, each script it prints replays through `pullback run` to the
// finish with touches only, and the levels table in content/README.md is the
// one the bot makes. A level that cannot be finished is named.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/Process.h"
#include "support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;
using pullback::test::ReadFile;
using pullback::test::RunProgram;
using pullback::test::ShellWord;

// Runs the program's autoplay command and holds its results against the README and against real
// replays. In the catalogue test the bot writes one script for each level into a scratch
// directory, ParseTable turns its printed table into rows, and the rows give the shot counts to
// check and the names of the scripts to replay. RunScript plays those side by side and reduces
// each trace to a Replay. The second test builds a changed copy of the content and checks the exit
// codes for a blocked, an open and an unknown level.
const std::string kBin = PULLBACK_BIN;
const fs::path kContent = PULLBACK_CONTENT_DIR;

constexpr int kMostShots = 12;
constexpr int kMostShotsEarly = 6;  // levels 1 to 3
// Both markers must stand word for word in content/README.md. If one is missing, ReadmeTable
// returns an empty string and the comparison with the bot's table fails.
constexpr const char* kTableStart = "<!-- levels table: made by scripts/levels-table -->";
constexpr const char* kTableEnd = "<!-- end of levels table -->";

struct Row {
    int level = 0;
    std::string road;
    int shots = 0;
    double seconds = 0;
};

// A line must match the pattern as a whole, so headings and separators drop out without special
// handling. "| 4 | Bridge | 3 | 12.5 |" becomes level 4, road "Bridge", 3 shots and 12.5 seconds.
// If the table's format changes, the result is empty, which the caller asserts against.
std::vector<Row> ParseTable(const std::string& table) {
    std::vector<Row> rows;
    const std::regex row(R"(^\| (\d+) \| ([^|]+) \| (\d+) \| ([0-9.]+) \|$)");
    std::istringstream in(table);
    std::string line;
    while (std::getline(in, line)) {
        std::smatch m;
        if (std::regex_match(line, m, row)) {
            rows.push_back({std::stoi(m[1]), m[2], std::stoi(m[3]), std::stod(m[4])});
        }
    }
    return rows;
}

std::string ReadmeTable() {
    const std::string readme = ReadFile(kContent / "README.md");
    const auto start = readme.find(kTableStart);
    const auto end = readme.find(kTableEnd);
    if (start == std::string::npos || end == std::string::npos || end < start) {
        return "";
    }
    // Steps over the rest of the start marker's line. The slice keeps the line break before the
    // end marker, since the text is compared with the bot's output character by character.
    const auto from = readme.find('\n', start) + 1;
    return readme.substr(from, end - from);
}

// The `end` line and whether the revive panel ever showed, from one replay.
struct Replay {
    // Stays -1 when the command did not exit normally.
    int code = -1;
    // The last line that could be parsed, whatever its type, so the caller has to check that it is
    // an "end" line.
    Json end;
    bool revivePanel = false;
    std::string err;
};

// The trace and error files take their names from the script, which lets many replays share one
// directory at the same time. The fresh store and the fixed seed keep one replay from depending on
// another.
Replay RunScript(const fs::path& script, const fs::path& dir) {
    const fs::path trace = dir / (script.stem().string() + ".jsonl");
    const fs::path err = dir / (script.stem().string() + ".err");
    const std::string command =
        ShellWord(kBin) + " run --fresh --seed 1 --script " + ShellWord(script.string()) +
        " --trace " + ShellWord(trace.string()) + " 2>" + ShellWord(err.string()) + " </dev/null";
    const int status = std::system(command.c_str());
    Replay r;
    // std::system returns a wait status and not the exit code itself, so the code has to be
    // unpacked.
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = ReadFile(err);
    std::istringstream lines(ReadFile(trace));
    std::string line;
    while (std::getline(lines, line)) {
        // Parsing without exceptions lets a broken line, such as one cut off when a run dies, be
        // skipped while the lines before it still count.
        Json j = Json::parse(line, nullptr, false);
        if (j.is_discarded()) {
            continue;
        }
        if (j["type"] == "ui" && j["path"] == "Canvas/RevivePanel" && j["active"] == true) {
            r.revivePanel = true;
        }
        r.end = j;
    }
    return r;
}

// Every line of a bot script is a frame count or a touch, except the opening save and "Play".
void ExpectTouchesOnly(const std::string& script, int level, const std::string& name) {
    std::istringstream in(script);
    std::string line;
    std::vector<std::string> opening;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        // For a word that stands alone, find returns npos and substr keeps the whole line.
        const std::string word = line.substr(0, line.find(' '));
        // Collected from the whole script, so a further "set" or "click" after the opening makes
        // the list differ from the three expected lines.
        if (word == "set" || word == "click") {
            opening.push_back(line);
        } else {
            EXPECT_TRUE(word == "frames" || word == "press" || word == "move" || word == "release")
                << name << ": " << line;
        }
    }
    const std::vector<std::string> expected = {
        "set Tutorial 1", "set level " + std::to_string(level), "click PlayButton"};
    EXPECT_EQ(opening, expected) << name;
}

TEST(Autoplay, EveryLevelOfTheCatalogueIsFinishedAndReplays) {
    const pullback::test::ScratchDir scratch("pullback-autoplay-catalogue");
    const fs::path& dir = scratch.path();
    const auto bot = RunProgram(
        kBin, {"autoplay", "--all", "--table", "--scripts", (dir / "scripts").string()}, dir);
    // The bot names every level that no sequence of shots could finish.
    ASSERT_EQ(bot.code, 0) << bot.err;

    const std::vector<Row> rows = ParseTable(bot.out);
    ASSERT_FALSE(rows.empty()) << bot.out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        // Levels must count 1, 2, 3 without a gap or repeat; the replay check below takes
        // rows.size() as the number of the last level.
        EXPECT_EQ(r.level, static_cast<int>(i) + 1);
        const int most = r.level <= 3 ? kMostShotsEarly : kMostShots;
        EXPECT_LE(r.shots, most) << "level " << r.level << " (" << r.road << ")";
    }

    // Difficulty rises across the catalogue: each third needs more shots on average.
    double previous = 0;
    for (std::size_t third = 0; third < 3; ++third) {
        // Multiplying before dividing leaves no row out: 20 rows split into 0-6, 6-13 and 13-20,
        // each end excluded.
        const std::size_t from = rows.size() * third / 3, to = rows.size() * (third + 1) / 3;
        double shots = 0;
        for (std::size_t i = from; i < to; ++i) {
            shots += rows[i].shots;
        }
        // With fewer than three rows a third can be empty. The divisor of 1 avoids dividing by
        // zero, and the average of 0 then fails the strict comparison.
        const double average = shots / static_cast<double>(std::max<std::size_t>(1, to - from));
        EXPECT_GT(average, previous) << "levels " << from + 1 << " to " << to;
        previous = average;
    }

    EXPECT_EQ(ReadmeTable(), bot.out)
        << "content/README.md's levels table is not the bot's: run scripts/levels-table";

    // Each script replays through `pullback run` to the finish without a revive.
    std::vector<std::future<Replay>> replays;
    for (const Row& r : rows) {
        std::ostringstream name;
        // Has to give the same name the bot used for its file: level 7 is "level-07.txt".
        name << "level-" << (r.level < 10 ? "0" : "") << r.level << ".txt";
        const fs::path script = dir / "scripts" / name.str();
        ExpectTouchesOnly(ReadFile(script), r.level, name.str());
        // std::async copies its arguments, so the thread does not depend on the loop's local path.
        // If an assertion below ends the test early, the futures, declared after scratch, are
        // destroyed first and wait for their threads before the directory object goes.
        replays.push_back(std::async(std::launch::async, RunScript, script, dir));
    }
    for (std::size_t i = 0; i < replays.size(); ++i) {
        const Replay r = replays[i].get();
        const std::string name = "level " + std::to_string(rows[i].level);
        ASSERT_EQ(r.code, 0) << name << ": " << r.err;
        ASSERT_EQ(r.end.value("type", ""), "end") << name;
        EXPECT_EQ(r.end["flags"]["checkComplete"], true) << name;
        EXPECT_EQ(r.end["flags"]["checkOver"], false) << name;
        EXPECT_FALSE(r.revivePanel) << name;
        // Finishing a level stores the next one, and the last stays where it is: with 20 levels,
        // 19 leads to 20 and 20 to 20.
        const int next = std::min(rows[i].level + 1, static_cast<int>(rows.size()));
        EXPECT_EQ(r.end["store"]["level"], next) << name;
    }
    fs::remove_all(dir);
}

// A copy of the content whose first level is walled off by a hazard that never opens.
fs::path WalledContent(const fs::path& dir) {
    const fs::path content = dir / "content";
    fs::copy(kContent, content, fs::copy_options::recursive);
    // The wall is as wide as the road, 14, and centred on the same x, so there is no way round it.
    // The road runs from z 0 to 1589.5 and the wall fills z 399 to 401.
    const Json wall = Json::parse(R"({
      "name": "Chunk_Wall", "position": [10, -1.6, 0], "components": [{"type": "Ground"}],
      "children": [
        {"name": "Road", "position": [-8.83, -2.87, 794.75],
         "components": [{"type": "Mesh", "shape": "box", "size": [14, 0.5, 1589.5]}]},
        {"name": "Wall", "tag": "Hurdle", "position": [-8.83, -0.62, 400],
         "components": [{"type": "BoxCollider", "size": [14, 4, 2], "isTrigger": true}]}
      ]})");
    // The stream is a temporary, closed at the end of the statement, so the file is complete
    // before the program reads it.
    std::ofstream(content / "templates" / "chunk_wall.json") << wall.dump(2);
    Json scene = Json::parse(ReadFile(content / "game.scene.json"));
    scene["templates"].push_back("templates/chunk_wall.json");
    for (Json& o : scene["objects"]) {
        if (o.value("name", "") == "LevelManager") {
            // Only the first level's chunks are replaced; the second level stays playable, which
            // the test below needs.
            o["components"][0]["levels"][0]["levelChunks"] = {"$Chunk_Wall", "$Chunk_Finish"};
        }
    }
    std::ofstream(content / "game.scene.json") << scene.dump(2);
    return content;
}

TEST(Autoplay, NamesALevelThatCannotBeFinished) {
    const pullback::test::ScratchDir scratch("pullback-autoplay-walled");
    const fs::path& dir = scratch.path();
    const fs::path content = WalledContent(dir);
    const auto one = RunProgram(
        kBin, {"autoplay", "--level", "1", "--content", content.string(), "--max-shots", "4"}, dir);
    EXPECT_EQ(one.code, 1);
    EXPECT_NE(one.err.find("level 1 (Wall): no sequence of at most 4 shots reaches the finish"),
              std::string::npos)
        << one.err;
    EXPECT_EQ(one.out, "") << "no script for a level that was not finished";

    // The same copied content with the level next to the walled one: success here shows that the
    // wall, and not the copy, caused the failure above.
    const auto other =
        RunProgram(kBin, {"autoplay", "--level", "2", "--content", content.string()}, dir);
    EXPECT_EQ(other.code, 0) << other.err;

    const auto missing =
        RunProgram(kBin, {"autoplay", "--level", "99", "--content", content.string()}, dir);
    // A level that does not exist gives 2, apart from the 1 for a level the bot could not finish.
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("there is no level 99"), std::string::npos) << missing.err;
    fs::remove_all(dir);
}

}  // namespace
