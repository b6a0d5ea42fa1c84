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

// The scripts are found by one step up from the content directory, so the path holds only while
// `tests` and the content directory are siblings.
const fs::path kScripts = fs::path(PULLBACK_CONTENT_DIR) / ".." / "tests" / "e2e" / "scripts";

// Where the finish chunk parks the car: chunk 1 at z 1589.5, its win point 340 further.
constexpr double kWinZ = 1589.5 + 340;

using pullback::test::ExpectCompleteRun;
using pullback::test::OnLevelStartingWith;
using pullback::test::ReadFile;
using pullback::test::Set;
using pullback::test::Ui;

// One run's trace, line by line.
using Trace = pullback::test::GameTrace;

// The lambda copies `name`, so the predicate stays valid after a temporary argument is gone. The
// type is compared first because lines of other types may lack `name` and `what`, and `operator[]`
// on a const Json requires the key to exist.
auto SoundStart(const std::string& name) {
    return [=](const Json& l) {
        return l["type"] == "sound" && l["name"] == name && l["what"] == "start";
    };
}

// The fixture keeps no state of its own. What passes from one Play call to the next does so
// through the store file a test hands to both.
class GameFlowTest : public ::testing::Test {
  protected:
    // Plays the scripts one after another in a single run, after the script
    // lines `prefix`, on a fresh store or on the store file `save` when one is given.
    Trace Play(const std::vector<std::string>& scripts, const std::string& prefix = "",
               const std::string& save = "") {
        // The prefix is joined on as it stands, so it has to end its own last line, or the first
        // script line would run on from it.
        std::string text = prefix;
        for (const auto& s : scripts) {
            // The added newline keeps the last line of one script apart from the first line of the
            // next, even when a file has no newline at its end.
            text += ReadFile(kScripts / s) + "\n";
        }
        std::vector<std::string> args;
        if (!save.empty()) {
            args = {"--save", save};
        }
        return pullback::test::PlayScript(text, args);
    }
};

// Order is checked by comparing line numbers of the trace. Find gives -1 when nothing matches, so
// a check such as `shown > tutorial` fails both when the event is missing and when it comes too
// early.
TEST_F(GameFlowTest, FirstLaunchGoesToTheTutorialAndOnePullLaunchesTheCar) {
    const Trace t = Play({"first_launch.txt"});
    ExpectCompleteRun(t);

    const int boot = t.Find("scene", "index", 0);
    const int tutorial = t.Find("scene", "index", 1);
    ASSERT_EQ(boot, 0) << "scene 0 comes first";
    ASSERT_GT(tutorial, boot);
    EXPECT_EQ(t.lines[static_cast<std::size_t>(tutorial)]["name"], "TutorialScene");
    // The search covers the whole run: a first launch must not reach the game scene at any point.
    EXPECT_EQ(t.Find("scene", "index", 2), -1);

    EXPECT_GE(t.Find(Set("Tutorial", 0)), 0);
    EXPECT_GT(t.Find(Set("level", 1)), tutorial);
    // Searched from the start of the trace, not from `tutorial`, so a panel shown already in the
    // boot scene would be the first match and fail the check. The music below is held to the same
    // rule.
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
    // The finish is the anchor for what follows: the tutorial flag and the chest are searched from
    // here on, and the coins and the complete panel are then measured against the chest.
    const int finish = t.Find("zone", "tag", "Finish");
    ASSERT_GE(finish, 0) << "the car never reached the finish";
    EXPECT_GE(t.Find(Set("Tutorial", 1), finish), 0);
    const int chest = t.Find("spawn", "template", "ChestBox", finish);
    ASSERT_GE(chest, 0) << "no level chest at the finish";
    // A "set" line carries the new balance, not the amount added. The run starts on a fresh store,
    // so 0 plus the chest's 20 is written as 20.
    EXPECT_GE(t.Find(Set("Coin", 20), chest), 0);
    EXPECT_GT(t.Find(Ui("Canvas/CompletePanel", true)), chest);

    const Json& end = t.End();
    EXPECT_EQ(end["store"]["Coin"], 20) << "the chest pays 20; the tutorial banks nothing";
    EXPECT_EQ(end["store"]["Tutorial"], 1);
    EXPECT_EQ(end["store"]["level"], 1);
    EXPECT_EQ(end["flags"]["checkComplete"], true);
    ASSERT_TRUE(end["car"].is_object()) << end.dump();
    const Json& p = end["car"]["position"];
    // The car must stand still on the exact spot. In z that is 1589.5 + 340 = 1929.5, give or take
    // a thousandth, so a car that merely rolled past the finish does not pass.
    EXPECT_NEAR(p[0].get<double>(), 1.17, 1e-3);
    EXPECT_NEAR(p[1].get<double>(), -3.62, 1e-3);
    EXPECT_NEAR(p[2].get<double>(), kWinZ, 1e-3) << "parked at PlayerWinPoint";
}

// Plays the same script as the test before, but follows the chain of events from the ring on:
// ring, explaining text, boosted launch, landing, finish. Each search starts at an earlier link,
// so events of the first shots cannot stand in for later ones.
TEST_F(GameFlowTest, TheTutorialRingMakesTheThirdShotABoostedOne) {
    const Trace t = Play({"tutorial_finish.txt"});
    ExpectCompleteRun(t);
    const int ring = t.Find("zone", "tag", "Boost_1stEnd");
    ASSERT_GE(ring, 0) << "the car never passed the ring";
    const int lit = t.Find(Ui("Canvas/GamePanel/PerfectText", true), ring);
    EXPECT_GT(lit, ring) << "the perfect-shot text explains the ring";
    const int boost = t.Find(SoundStart("Boost"), ring);
    ASSERT_GT(boost, ring) << "the release in the ring is a boosted launch";
    // Searched from the boost, since the car may have touched landing strips on its earlier shots.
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
    // The first roll-back sound after the launch has to come after the strip. This also demands
    // that the car does roll back in the end, as a missing sound gives -1 and fails.
    const int rollBack = t.Find(SoundStart("CarSlowBack"), launch);
    EXPECT_GT(rollBack, strip) << "the launch ran free through the ring and both props";

    const int boost = t.Find(SoundStart("Boost"), strip);
    ASSERT_GT(boost, strip) << "the next release is a boosted launch";
    EXPECT_GT(t.Find("zone", "tag", "CanTouch", boost), boost) << "and it lands";
    const Json& car = t.End()["car"];
    ASSERT_TRUE(car.is_object()) << t.End().dump();
    // This reads the state at the end of the run, so the script has to stop while the boosted shot
    // is still fast. If the script waited longer, the check could fail with the game unchanged.
    EXPECT_GT(car["velocity"][2].get<double>(), 170.0) << "faster than any pulled launch";
}

TEST_F(GameFlowTest, TrafficEndsTheRunAndStandsStillUntilTheRevive) {
    const Trace t = Play({"traffic_revive.txt"}, OnLevelStartingWith("Chunk_Boulevard"));
    ExpectCompleteRun(t);
    auto vehicle = [](const Json& l) {
        return l["type"] == "spawn" && l["template"] == "TrafficCar";
    };
    // Both name and tag are compared, so a hit on another obstacle with the same tag does not
    // count as traffic.
    const int hit = t.Find([](const Json& l) {
        return l["type"] == "zone" && l["name"] == "TrafficCar" && l["tag"] == "Hurdle";
    });
    ASSERT_GE(hit, 0) << "no crossing car hit the car";
    EXPECT_GT(t.Find(Ui("Canvas/RevivePanel", true), hit - 1), hit - 1);
    // The panel going away marks the moment of the revive. The stretch between `hit` and this line
    // is the time in which traffic must stand still.
    const int revived = t.Find(Ui("Canvas/RevivePanel", false), hit);
    ASSERT_GT(revived, hit);
    EXPECT_EQ(t.Find(vehicle, hit), t.Find(vehicle, revived))
        << "no vehicle appears while the run is over";
    const double hitAt = t.lines[static_cast<std::size_t>(hit)]["t"].get<double>();
    const double revivedAt = t.lines[static_cast<std::size_t>(revived)]["t"].get<double>();
    // Without a long enough pause the check above would prove nothing, since no vehicle might have
    // been due.
    ASSERT_GT(revivedAt - hitAt, 2.5) << "the crossing's 4 s interval fell due in between";

    // After the revive, one vehicle per interval again: no burst of the missed ones.
    std::vector<double> after;
    // Starting again at `i + 1` steps past the vehicle just found, as a search includes the line
    // it starts from. The loop ends at the -1 of the last search.
    for (int i = t.Find(vehicle, revived); i >= 0; i = t.Find(vehicle, i + 1)) {
        after.push_back(t.lines[static_cast<std::size_t>(i)]["t"].get<double>());
    }
    ASSERT_GE(after.size(), 2u);
    // A vehicle right at the revive would be one held back from the pause. The next must then
    // follow a full 4 s later, so the interval timer has not saved up missed turns.
    EXPECT_GT(after[0] - revivedAt, 0.5);
    EXPECT_NEAR(after[1] - after[0], 4.0, 1e-3);
    EXPECT_EQ(t.End()["flags"]["checkOver"], false);
    EXPECT_TRUE(t.End()["car"].is_object()) << "the car is back in play";
}

// Both scripts play in a single run, so the coins and the tutorial flag checked at the end have
// come through the change of scene.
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

// ---------------------------------------------------------------- rewards between runs

auto Text(const std::string& path, const std::string& text) {
    return [=](const Json& l) {
        return l["type"] == "text" && l["path"] == path && l["text"] == text;
    };
}
auto Log(const std::string& text) {
    return [=](const Json& l) { return l["type"] == "log" && l["text"] == text; };
}
// `line` must be a real match: a -1 would turn into a huge index in the cast. Callers therefore
// assert the line was found before they ask for its time.
double Time(const Trace& t, int line) { return t.lines[static_cast<std::size_t>(line)]["t"]; }

// A store file of this test's own, removed with the test.
class StoreFile {
  public:
    // Process id and test name keep tests that run at the same time on separate files. A file left
    // by an earlier process with the same id is removed first, so the test begins with no save.
    StoreFile()
        : path_(fs::path(::testing::TempDir()) /
                ("pullback_save_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".db")) {
        fs::remove(path_);
    }
    ~StoreFile() { fs::remove(path_); }
    std::string path() const { return path_.string(); }

  private:
    fs::path path_;
};

TEST_F(GameFlowTest, SecondFinishBringsTheWheelAndAffordableCarsTheShop) {
    const Trace t = Play({"wheel_and_shop.txt"});
    ExpectCompleteRun(t);

    const int first = t.Find("zone", "tag", "Finish");
    ASSERT_GE(first, 0) << "level 1 was not finished";
    EXPECT_GE(t.Find(Set("Spin", 1), first), 0);
    const int second = t.Find("zone", "tag", "Finish", first + 1);
    ASSERT_GT(second, first) << "level 1 was not finished a second time";
    // The first wheel of the whole run must be the first one after the second finish, so none came
    // earlier. If no wheel came at all both sides are -1, and the assert on `wheel` below catches
    // that.
    EXPECT_EQ(t.Find(Ui("Canvas/SpinPanel", true)), t.Find(Ui("Canvas/SpinPanel", true), second))
        << "no wheel after the first finish";
    EXPECT_GE(t.Find(Set("Spin", 0), second), 0);

    const int wheel = t.Find(Ui("Canvas/SpinPanel", true), second);
    ASSERT_GT(wheel, second);
    EXPECT_NEAR(Time(t, wheel) - Time(t, second), 2.0, 0.05) << "the wheel 2 s after the finish";
    const int spun = t.Find(Ui("Canvas/SpinPanel/SpinButton", false), wheel);
    ASSERT_GT(spun, wheel) << "the spin button hides while the wheel turns";
    // The coins before the pay-out: the last balance written before the spin.
    int before = -1;
    // Walks back from the spin to the nearest coin line. `before` doubles as the stop mark: any
    // balance from 0 up ends the loop.
    for (int i = spun; i >= 0 && before < 0; --i) {
        const Json& l = t.lines[static_cast<std::size_t>(i)];
        if (l["type"] == "set" && l["key"] == "Coin") {
            before = l["value"];
        }
    }
    const int paid =
        t.Find([](const Json& l) { return l["type"] == "set" && l["key"] == "Coin"; }, spun);
    ASSERT_GT(paid, spun);
    // The spin may last about 10 s or about 15 s, and nothing in between is accepted.
    const double turn = Time(t, paid) - Time(t, spun);
    EXPECT_TRUE(std::abs(turn - 10) < 0.1 || std::abs(turn - 15) < 0.1) << turn;
    // The line holds the balance after the pay-out, so the prize is the difference: from 500 to
    // 530 it is 30. The wheel stops at random, so the test asks only that the prize is one of the
    // eight.
    const int prize = t.lines[static_cast<std::size_t>(paid)]["value"].get<int>() - before;
    const std::vector<int> prizes = {20, 50, 10, 100, 30, 200, 5, 40};
    EXPECT_NE(std::find(prizes.begin(), prizes.end(), prize), prizes.end()) << prize;
    EXPECT_GE(t.Find(Ui("Canvas/SpinPanel/SpinAgainButton", true), spun), 0);

    // 480 coins and the chest's 20: the shop follows the complete panel.
    const int complete = t.Find(Ui("Canvas/CompletePanel", true), paid);
    ASSERT_GT(complete, paid);
    const int shop = t.Find(Ui("Canvas/ShopPanel", true), complete);
    ASSERT_GT(shop, complete);
    EXPECT_NEAR(Time(t, shop) - Time(t, complete), 1.0, 0.05);
    // 480 + 20 = 500, less 400 for the unlock, leaves 100.
    EXPECT_GE(t.Find(Set("Coin", 100), shop), 0) << "the unlock takes 400";

    const Json& end = t.End();
    // Which car is drawn is not fixed, so the key and the body name are built from the saved
    // number: item 3 must have set IsItem3Purchased and put Car3 on the road.
    const int item = end["store"]["Item"];
    EXPECT_GE(item, 1);
    EXPECT_LE(item, 8);
    EXPECT_EQ(end["store"]["IsItem" + std::to_string(item) + "Purchased"], 1);
    EXPECT_GT(t.Find("scene", "index", 2, shop), shop) << "the next level was started";
    EXPECT_EQ(end["car"]["body"], "Car" + std::to_string(item))
        << "the next level starts with the car drawn";
}

TEST_F(GameFlowTest, ADrawnCarIsTheBodyOfTheNextLaunch) {
    // Declared before both runs and removed after them, so the second run starts from what the
    // first one saved. That file is the one thing they share.
    const StoreFile save;
    const Trace draw = Play({"car_draw.txt"}, "", save.path());
    ExpectCompleteRun(draw);
    const int item = draw.End()["store"]["Item"];
    ASSERT_GE(item, 1) << "a car was drawn and selected";
    EXPECT_EQ(draw.End()["store"]["Coin"], 0);
    EXPECT_EQ(draw.End()["car"]["body"], "Car" + std::to_string(item)) << "shown at once";

    const Trace relaunch = Play({"relaunch.txt"}, "", save.path());
    ExpectCompleteRun(relaunch);
    EXPECT_GE(relaunch.Find("scene", "index", 2), 0);
    EXPECT_EQ(relaunch.End()["store"]["Item"], item);
    EXPECT_EQ(relaunch.End()["car"]["body"], "Car" + std::to_string(item));
}

TEST_F(GameFlowTest, AWeaponBoughtStaysBoughtAfterARelaunch) {
    const StoreFile save;
    const Trace buy = Play({"weapon_purchase.txt"}, "", save.path());
    ExpectCompleteRun(buy);
    const int bought = buy.Find(Log("Weapon Index:3"));
    ASSERT_GE(bought, 0);
    const std::string alert = "Canvas/WeaponStore/BuyAlert";
    const int shown = buy.Find(Text(alert, "Buy Successfully!"), bought);
    ASSERT_GT(shown, bought);
    const int cleared = buy.Find(Text(alert, ""), shown);
    ASSERT_GT(cleared, shown);
    EXPECT_NEAR(Time(buy, cleared) - Time(buy, shown), 1.0, 0.05);
    EXPECT_GE(buy.Find(Log("Clicked on : Weapon3Button"), bought), 0);
    EXPECT_GE(buy.Find(Text("Canvas/WeaponStore/Weapons/Weapon3Button/Price", "Purchased"), bought),
              0);
    const Json& store = buy.End()["store"];
    EXPECT_EQ(store["TotalCoins"], 300);
    EXPECT_EQ(store["isWeapon3Purchased"], 1);
    EXPECT_EQ(store["Gun"], 3);
    EXPECT_EQ(store["Coin"], 0) << "the store has a balance of its own";

    const Trace again = Play({"weapon_again.txt"}, "", save.path());
    ExpectCompleteRun(again);
    const int label =
        again.Find(Text("Canvas/WeaponStore/Weapons/Weapon3Button/Price", "Purchased"));
    EXPECT_GE(label, 0) << "the label reads the saved flag";
    // The press is searched from the label on, so the flag was read before the second attempt to
    // buy. From the press on the balance must not be written again, and it ends at the 300 left by
    // the first run.
    const int pressed = again.Find(Log("Weapon Index:3"), label);
    ASSERT_GT(pressed, label);
    EXPECT_EQ(again.Find("set", "key", "TotalCoins", pressed), -1) << "not sold twice";
    EXPECT_EQ(again.Find(Text(alert, "Buy Successfully!")), -1);
    EXPECT_EQ(again.End()["store"]["TotalCoins"], 300);
}

}  // namespace
