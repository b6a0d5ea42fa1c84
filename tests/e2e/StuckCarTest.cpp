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

}  // namespace
