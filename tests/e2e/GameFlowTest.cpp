// Whole runs of the built `pullback` program on the real content, played by
// the scripts in tests/e2e/scripts: the first launch into the tutorial, and
// the tutorial level from "Play" to its chest and on into the game.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "support/GameRun.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

const fs::path kScripts = fs::path(PULLBACK_CONTENT_DIR) / ".." / "tests" / "e2e" / "scripts";

// Where the finish chunk parks the car: chunk 1 at z 1589.5, its win point 340 further.
constexpr double kWinZ = 1589.5 + 340;

using pullback::test::OnLevelStartingWith;
using pullback::test::ReadFile;

// One run's trace, line by line.
using Trace = pullback::test::GameTrace;

auto Set(const std::string& key, int value) {
    return
        [=](const Json& l) { return l["type"] == "set" && l["key"] == key && l["value"] == value; };
}
auto Ui(const std::string& path, bool active) {
    return [=](const Json& l) {
        return l["type"] == "ui" && l["path"] == path && l["active"] == active;
    };
}

auto SoundStart(const std::string& name) {
    return [=](const Json& l) {
        return l["type"] == "sound" && l["name"] == name && l["what"] == "start";
    };
}

class GameFlowTest : public ::testing::Test {
  protected:
    // Plays the scripts one after another in a single run on a fresh store.
    Trace Play(const std::vector<std::string>& scripts, const std::string& prefix = "") {
        std::string text = prefix;
        for (const auto& s : scripts) {
            text += ReadFile(kScripts / s) + "\n";
        }
        return pullback::test::PlayScript(text);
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

TEST_F(GameFlowTest, TheTutorialRingMakesTheThirdShotABoostedOne) {
    const Trace t = Play({"tutorial_finish.txt"});
    ExpectCompleteRun(t);
    const int ring = t.Find("zone", "tag", "Boost_1stEnd");
    ASSERT_GE(ring, 0) << "the car never passed the ring";
    const int lit = t.Find(Ui("Canvas/GamePanel/PerfectText", true), ring);
    EXPECT_GT(lit, ring) << "the perfect-shot text explains the ring";
    const int boost = t.Find(SoundStart("Boost"), ring);
    ASSERT_GT(boost, ring) << "the release in the ring is a boosted launch";
    const int landing = t.Find("zone", "tag", "CanTouch", boost);
    EXPECT_GT(landing, boost) << "the boosted car lands behind the crusher";
    EXPECT_GT(t.Find("zone", "tag", "Finish", boost), landing);
}

TEST_F(GameFlowTest, ALaunchThroughARingBreaksThroughAndTheNextShotFlies) {
    const Trace t = Play({"ring_boost.txt"}, OnLevelStartingWith("Chunk_Boulevard"));
    ExpectCompleteRun(t);
    const int launch = t.Find(SoundStart("CarRun"));
    const int ring = t.Find("zone", "tag", "Boost_1stEnd");
    ASSERT_GT(ring, launch);
    const int barrier = t.Find("zone", "tag", "BarrierRed", ring);
    const int fence = t.Find("zone", "tag", "Breakable", barrier);
    ASSERT_GT(barrier, ring);
    ASSERT_GT(fence, barrier);
    // A barrier hit without the perfect shot leaves the car at 8 units/s, and it
    // rolls back at once; this one carries on to the landing strip 100 further.
    const int strip = t.Find("zone", "tag", "CanTouch", fence);
    ASSERT_GT(strip, fence);
    const int rollBack = t.Find(SoundStart("CarSlowBack"), launch);
    EXPECT_GT(rollBack, strip) << "the launch ran free through the ring and both props";

    const int boost = t.Find(SoundStart("Boost"), strip);
    ASSERT_GT(boost, strip) << "the next release is a boosted launch";
    EXPECT_GT(t.Find("zone", "tag", "CanTouch", boost), boost) << "and it lands";
    const Json& car = t.End()["car"];
    ASSERT_TRUE(car.is_object()) << t.End().dump();
    EXPECT_GT(car["velocity"][2].get<double>(), 170.0) << "faster than any pulled launch";
}

TEST_F(GameFlowTest, TrafficEndsTheRunAndStandsStillUntilTheRevive) {
    const Trace t = Play({"traffic_revive.txt"}, OnLevelStartingWith("Chunk_Boulevard"));
    ExpectCompleteRun(t);
    auto vehicle = [](const Json& l) {
        return l["type"] == "spawn" && l["template"] == "TrafficCar";
    };
    const int hit = t.Find([](const Json& l) {
        return l["type"] == "zone" && l["name"] == "TrafficCar" && l["tag"] == "Hurdle";
    });
    ASSERT_GE(hit, 0) << "no crossing car hit the car";
    EXPECT_GT(t.Find(Ui("Canvas/RevivePanel", true), hit - 1), hit - 1);
    const int revived = t.Find(Ui("Canvas/RevivePanel", false), hit);
    ASSERT_GT(revived, hit);
    EXPECT_EQ(t.Find(vehicle, hit), t.Find(vehicle, revived))
        << "no vehicle appears while the run is over";
    const double hitAt = t.lines[static_cast<std::size_t>(hit)]["t"].get<double>();
    const double revivedAt = t.lines[static_cast<std::size_t>(revived)]["t"].get<double>();
    ASSERT_GT(revivedAt - hitAt, 2.5) << "the crossing's 4 s interval fell due in between";

    // After the revive, one vehicle per interval again: no burst of the missed ones.
    std::vector<double> after;
    for (int i = t.Find(vehicle, revived); i >= 0; i = t.Find(vehicle, i + 1)) {
        after.push_back(t.lines[static_cast<std::size_t>(i)]["t"].get<double>());
    }
    ASSERT_GE(after.size(), 2u);
    EXPECT_GT(after[0] - revivedAt, 0.5);
    EXPECT_NEAR(after[1] - after[0], 4.0, 1e-3);
    EXPECT_EQ(t.End()["flags"]["checkOver"], false);
    EXPECT_TRUE(t.End()["car"].is_object()) << "the car is back in play";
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
