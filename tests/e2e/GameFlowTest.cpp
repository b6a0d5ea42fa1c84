// Whole runs of the built `pullback` program on the real content, played by
// the scripts in tests/e2e/scripts: the first launch into the tutorial, and
// the tutorial level from "Play" to its chest and on into the game.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include "support/Process.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const std::string kBin = PULLBACK_BIN;
const std::string kContent = PULLBACK_CONTENT_DIR;
const fs::path kScripts = fs::path(PULLBACK_CONTENT_DIR) / ".." / "tests" / "e2e" / "scripts";

// Where the finish chunk parks the car: chunk 1 at z 1589.5, its win point 340 further.
constexpr double kWinZ = 1589.5 + 340;

using pullback::test::ReadFile;

// One run's trace, line by line.
struct Trace {
    int code = -1;
    std::string err;
    std::vector<Json> lines;

    // Index of the first line at or after `from` that matches, or -1.
    int Find(const std::function<bool(const Json&)>& match, int from = 0) const {
        for (int i = from; i < static_cast<int>(lines.size()); ++i) {
            if (match(lines[static_cast<std::size_t>(i)])) {
                return i;
            }
        }
        return -1;
    }
    int Find(const std::string& type, const std::string& key, const Json& value,
             int from = 0) const {
        return Find(
            [&](const Json& l) { return l["type"] == type && l.value(key, Json()) == value; },
            from);
    }
    const Json& End() const { return lines.back(); }
};

auto Set(const std::string& key, int value) {
    return
        [=](const Json& l) { return l["type"] == "set" && l["key"] == key && l["value"] == value; };
}
auto Ui(const std::string& path, bool active) {
    return [=](const Json& l) {
        return l["type"] == "ui" && l["path"] == path && l["active"] == active;
    };
}

class GameFlowTest : public ::testing::Test {
  protected:
    // Plays the scripts one after another in a single run on a fresh store.
    Trace Play(const std::vector<std::string>& scripts) {
        const std::string stem = std::string(::testing::TempDir()) + "pullback_flow_" +
                                 std::to_string(::getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name();
        const fs::path script = stem + ".txt";
        {
            std::ofstream out(script);
            for (const auto& s : scripts) {
                out << ReadFile(kScripts / s) << "\n";
            }
        }
        const pullback::test::ProcessResult run = pullback::test::RunProgram(
            kBin,
            {"run", "--content", kContent, "--fresh", "--script", script.string(), "--trace", "-"},
            fs::path(::testing::TempDir()));
        Trace t;
        t.code = run.code;
        t.err = run.err;
        const std::string& out = run.out;
        fs::remove(script);
        std::istringstream lines(out);
        for (std::string line; std::getline(lines, line);) {
            Json j = Json::parse(line, nullptr, false);
            EXPECT_FALSE(j.is_discarded()) << "not a JSON line: " << line;
            if (!j.is_discarded()) {
                t.lines.push_back(std::move(j));
            }
        }
        return t;
    }
};

// The script ran to its end and the trace closed with the end line.
void ExpectCompleteRun(const Trace& t) {
    ASSERT_EQ(t.code, 0) << t.err;
    ASSERT_FALSE(t.lines.empty());
    ASSERT_EQ(t.End()["type"], "end") << t.End().dump();
    EXPECT_EQ(t.Find("log", "level", "error"), -1) << t.err;
}

TEST_F(GameFlowTest, FirstLaunchGoesToTheTutorialAndOnePullLaunchesTheCar) {
    const Trace t = Play({"first_launch.txt"});
    ExpectCompleteRun(t);

    const int boot = t.Find("scene", "index", 0);
    const int tutorial = t.Find("scene", "index", 1);
    ASSERT_EQ(boot, 0) << "scene 0 comes first";
    ASSERT_GT(tutorial, boot);
    EXPECT_EQ(t.lines[static_cast<std::size_t>(tutorial)]["name"], "TutorialScene");
    EXPECT_EQ(t.Find("scene", "index", 2), -1);

    EXPECT_GE(t.Find(Set("Tutorial", 0)), 0);
    EXPECT_GT(t.Find(Set("level", 1)), tutorial);
    const int shown = t.Find(Ui("Canvas/GamePanel", true));
    EXPECT_GT(shown, tutorial) << "\"Play\" shows the game panel";
    EXPECT_GT(t.Find([](const Json& l) {
        return l["type"] == "sound" && l["name"] == "Bg" && l["what"] == "start";
    }),
              tutorial);

    const Json& car = t.End()["car"];
    ASSERT_TRUE(car.is_object()) << t.End().dump();
    EXPECT_GT(car["position"][2].get<double>(), 100.0) << "the launch moved the car down the road";
    EXPECT_EQ(t.End()["flags"]["checkstart"], true);
    EXPECT_EQ(t.End()["flags"]["checkOver"], false);
}

TEST_F(GameFlowTest, TutorialPlayedToTheFinishPaysTheLevelChest) {
    const Trace t = Play({"tutorial_finish.txt"});
    ExpectCompleteRun(t);

    // The crusher was passed, not hit: no crash, no fail panel.
    EXPECT_EQ(t.Find("zone", "tag", "UpDown"), -1);
    EXPECT_EQ(t.Find(Ui("Canvas/FailPanel", true)), -1);
    const int finish = t.Find("zone", "tag", "Finish");
    ASSERT_GE(finish, 0) << "the car never reached the finish";
    EXPECT_GE(t.Find(Set("Tutorial", 1), finish), 0);
    const int chest = t.Find("spawn", "template", "ChestBox", finish);
    ASSERT_GE(chest, 0) << "no level chest at the finish";
    EXPECT_GE(t.Find(Set("Coin", 20), chest), 0);
    EXPECT_GT(t.Find(Ui("Canvas/CompletePanel", true)), chest);

    const Json& end = t.End();
    EXPECT_EQ(end["store"]["Coin"], 20) << "the chest pays 20; the tutorial banks nothing";
    EXPECT_EQ(end["store"]["Tutorial"], 1);
    EXPECT_EQ(end["store"]["level"], 1);
    EXPECT_EQ(end["flags"]["checkComplete"], true);
    ASSERT_TRUE(end["car"].is_object()) << end.dump();
    const Json& p = end["car"]["position"];
    EXPECT_NEAR(p[0].get<double>(), 1.17, 1e-3);
    EXPECT_NEAR(p[1].get<double>(), -3.62, 1e-3);
    EXPECT_NEAR(p[2].get<double>(), kWinZ, 1e-3) << "parked at PlayerWinPoint";
}

TEST_F(GameFlowTest, RestartAfterTheTutorialStartsTheGame) {
    const Trace t = Play({"tutorial_finish.txt", "restart.txt"});
    ExpectCompleteRun(t);

    const int complete = t.Find(Ui("Canvas/CompletePanel", true));
    ASSERT_GE(complete, 0);
    const int game = t.Find("scene", "index", 2, complete);
    ASSERT_GT(game, complete) << "\"Restart\" loads the game scene";
    EXPECT_EQ(t.lines[static_cast<std::size_t>(game)]["name"], "GameScene");
    EXPECT_EQ(t.Find("scene", "index", 1, complete), -1);
    EXPECT_EQ(t.End()["store"]["Tutorial"], 1);
    EXPECT_EQ(t.End()["store"]["Coin"], 20);
}

}  // namespace
