// No way of playing leaves the car where it can never drive on, played on the
// real content by touch: a revive after a fall into a gap, and a car rolling
// back past the start.

#include <string>

#include <gtest/gtest.h>

#include "support/GameRun.h"

namespace {

using pullback::test::GameTrace;
using pullback::test::OnLevelStartingWith;
using pullback::test::PlayScript;
using pullback::test::ReadFile;
using Json = GameTrace::Json;

const std::string kScripts = std::string(PULLBACK_CONTENT_DIR) + "/../tests/e2e/scripts/";

// The road's surface: where the car stands.
constexpr double kRoadY = -3.62;

TEST(StuckCar, RevivedAfterAGapTheCarLaunchesAgainOnSolidRoad) {
    const GameTrace t =
        PlayScript(OnLevelStartingWith("Chunk_Ramp") + ReadFile(kScripts + "revive_after_gap.txt"));
    ASSERT_EQ(t.code, 0) << t.err;
    const int fall = t.Find("zone", "tag", "emptyspace");
    ASSERT_GE(fall, 0) << "the weak shot did not reach the gap";
    const int revived = t.Find(
        [](const Json& l) {
            return l["type"] == "ui" && l["path"] == "Canvas/RevivePanel" && l["active"] == false;
        },
        fall);
    ASSERT_GT(revived, fall);
    EXPECT_GT(t.Find("zone", "tag", "InAir", revived), revived) << "the new shot took off";
    EXPECT_GT(t.Find("zone", "tag", "CanTouch", revived), revived) << "and landed past the gap";
    EXPECT_EQ(t.Find("zone", "tag", "emptyspace", fall + 1), -1) << "no second fall";

    const Json& end = t.End();
    EXPECT_EQ(end["flags"]["checkOver"], false);
    ASSERT_TRUE(end["car"].is_object()) << end.dump();
    EXPECT_NEAR(end["car"]["position"][1].get<double>(), kRoadY, 0.01)
        << "on the road, not under it";
    EXPECT_GT(end["car"]["position"][2].get<double>(), 500.0);
    EXPECT_EQ(t.Find("log", "level", "error"), -1) << t.err;
}

// A press, `steps` moves of 10 pixels down, one a frame, and the release.
std::string Pull(int steps) {
    std::string script = "press 540 1500\nframes 1\n";
    for (int i = 1; i <= steps; ++i) {
        script += "move 540 " + std::to_string(1500 - 10 * i) + "\nframes 1\n";
    }
    return script + "release\n";
}

// The start apron ends 300 units behind the start line; the car is 4 long.
constexpr double kApronEnd = -300;
constexpr double kCarHalfLength = 2;

TEST(StuckCar, ACarRollingBackIsHeldAtTheEndOfTheStartApron) {
    struct Case {
        const char* what;
        std::string script;
    };
    const std::string start = "set Tutorial 1\nwait 1.5\nclick PlayButton\nwait 0.2\n";
    const Case cases[] = {
        // Too weak a shot to run free: it rolls back from the start.
        {"rolling free", start + "press 540 1000\nframes 1\nrelease\nwait 25\n"},
        // Stopped while fast, the car rolls back while it is held, moved by code alone.
        {"held", start + Pull(20) + "wait 0.1\npress 540 1000\nwait 25\nrelease\nwait 0.5\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GameTrace stopped = PlayScript(c.script);
        ASSERT_EQ(stopped.code, 0) << stopped.err;
        const Json& car = stopped.End()["car"];
        ASSERT_TRUE(car.is_object()) << stopped.End().dump();
        EXPECT_NEAR(car["position"][2].get<double>(), kApronEnd + kCarHalfLength, 0.01)
            << "against the stop, on the road";
        EXPECT_NEAR(car["position"][1].get<double>(), kRoadY, 0.01);

        // And it can drive on from there.
        const GameTrace relaunched = PlayScript(c.script + Pull(40) + "wait 3\n");
        ASSERT_EQ(relaunched.code, 0) << relaunched.err;
        EXPECT_GT(relaunched.End()["car"]["position"][2].get<double>(), 0.0)
            << "back past the start line";
        EXPECT_EQ(relaunched.Find("log", "level", "error"), -1) << relaunched.err;
    }
}

}  // namespace
