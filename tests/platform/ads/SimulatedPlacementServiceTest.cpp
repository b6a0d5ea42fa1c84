// The simulated placement service: placements fill after their delay, a show
// reports how it ended through its callback, and a shown placement refills.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ads/SimulatedPlacementService.h"

namespace pb {
namespace {

using Lines = std::vector<std::string>;

constexpr double kFrame = 1.0 / 60.0;

class SimulatedPlacementServiceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        service_.SetObserver([this](std::string_view name, std::string_view what) {
            EXPECT_EQ(name, "placements");
            lines_.emplace_back(what);
        });
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            service_.Advance(kFrame);
        }
    }
    PlacementService::ShowCallback Collect() {
        return [this](ShowResult result) { results_.push_back(result); };
    }
    // Starts from a fresh configuration, so a failure or an automatic outcome given to the same
    // placement earlier is not carried over when the result is passed to Configure.
    static SimulatedAdConfig Delay(double seconds) {
        SimulatedAdConfig config;
        config.loadDelay = seconds;
        return config;
    }

    // Members are destroyed in reverse order, so the service goes before the two vectors that its
    // observer and callbacks write to through the captured fixture.
    Lines lines_;
    std::vector<ShowResult> results_;
    SimulatedPlacementService service_;
};

TEST_F(SimulatedPlacementServiceTest, PlacementIsReadyOnceInitialisedAndFilled) {
    struct Case {
        const char* placement;
        std::optional<double> delay;  // none: the default configuration
        int frames;                   // frames after initialisation until ready
    };
    // Frames are the delay times 60: 0.25 gives 15 and 1.0 gives 60. The unconfigured placement
    // expects 30, a default of half a second, and a delay of 0 is expected to be ready by the
    // first frame.
    const Case cases[] = {
        {"video", 0.25, 15},
        {"rewardedVideo", 1.0, 60},
        {"other", std::nullopt, 30},
        {"instant", 0.0, 1},
    };
    for (const Case& c : cases) {
        if (c.delay) {
            service_.Configure(c.placement, Delay(*c.delay));
        }
    }
    // Two seconds, twice the longest delay in the table, so a fill that counted time before
    // Initialize would show up as ready here.
    Frames(120);
    for (const Case& c : cases) {
        EXPECT_FALSE(service_.IsReady(c.placement)) << c.placement << " ready before init";
    }
    service_.Initialize("game-1", false);
    EXPECT_EQ(lines_, Lines{"init game-1"});
    for (int frame = 1; frame <= 60; ++frame) {
        Frames(1);
        for (const Case& c : cases) {
            EXPECT_EQ(service_.IsReady(c.placement), frame >= c.frames)
                << c.placement << " at frame " << frame;
        }
    }
}

TEST_F(SimulatedPlacementServiceTest, ShowReportsHowItEndedAndThePlacementRefills) {
    struct Case {
        AdOutcome outcome;
        ShowResult result;
        const char* line;
    };
    const Case cases[] = {
        {AdOutcome::Finish, ShowResult::Finished, "video finished"},
        {AdOutcome::Skip, ShowResult::Skipped, "video skipped"},
        {AdOutcome::Fail, ShowResult::Failed, "video failed"},
    };
    service_.Initialize("game-1", true);
    EXPECT_TRUE(service_.TestMode());
    for (const Case& c : cases) {
        for (bool automatic : {false, true}) {
            SCOPED_TRACE(std::string(c.line) + (automatic ? " automatic" : " settled"));
            SimulatedAdConfig config = Delay(0.5);
            if (automatic) {
                config.autoOutcome = c.outcome;
                config.showTime = 1.0;
            }
            // All six rounds share one service. Configuring again starts a new fill, so the 30
            // frames are needed although the previous round left the placement ready.
            service_.Configure("video", config);
            Frames(30);
            ASSERT_TRUE(service_.IsReady("video"));

            service_.Show("video", Collect());
            EXPECT_TRUE(service_.IsShowing());
            EXPECT_EQ(service_.Showing(), "video");
            EXPECT_FALSE(service_.IsReady("video")) << "ready while on screen";
            // One frame short of the automatic show time of 60 frames. A settled show has no end
            // of its own and simply stays on screen.
            Frames(59);
            EXPECT_TRUE(results_.empty()) << "ended before its time";
            lines_.clear();
            if (automatic) {
                Frames(1);
            } else {
                EXPECT_TRUE(service_.Settle(c.outcome));
            }
            EXPECT_EQ(results_, std::vector<ShowResult>{c.result});
            EXPECT_EQ(lines_.back(), c.line);
            EXPECT_FALSE(service_.IsShowing());
            EXPECT_FALSE(service_.Settle(c.outcome));

            EXPECT_FALSE(service_.IsReady("video")) << "used up by the show";
            // The refill takes the full 30 frames counted after the end of the show: in the
            // automatic rounds the frame that ended it does not count towards them.
            Frames(29);
            EXPECT_FALSE(service_.IsReady("video"));
            Frames(1);
            EXPECT_TRUE(service_.IsReady("video")) << "refilled after its delay";
            results_.clear();
        }
    }
}

TEST_F(SimulatedPlacementServiceTest, ShowingAPlacementThatIsNotReadyDoesNothing) {
    service_.Show("video", Collect());
    service_.Initialize("game-1", false);
    service_.Show("video", Collect());
    EXPECT_EQ(lines_.back(), "show video: not ready");
    // Ten seconds, long enough for the placement to fill, which shows that a refused Show is
    // dropped and not kept for later.
    Frames(600);
    EXPECT_FALSE(service_.IsShowing());
    EXPECT_TRUE(results_.empty()) << "no advert, no callback";
}

TEST_F(SimulatedPlacementServiceTest, ShowWithoutACallback) {
    service_.Initialize("game-1", false);
    Frames(30);
    service_.Show("video");
    EXPECT_TRUE(service_.IsShowing());
    EXPECT_TRUE(service_.Settle(AdOutcome::Finish));
    EXPECT_FALSE(service_.IsShowing());
}

TEST_F(SimulatedPlacementServiceTest, PlacementThatFailsToFillNeverBecomesReady) {
    SimulatedAdConfig config;
    config.failure = "no fill";
    service_.Configure("rewardedVideo", config);
    service_.Initialize("game-1", false);
    Frames(600);
    EXPECT_FALSE(service_.IsReady("rewardedVideo"));
    EXPECT_TRUE(service_.IsReady("video"));
    // The whole list is compared, so the successful fill of the other placement must add no line.
    EXPECT_EQ(lines_, (Lines{"init game-1", "rewardedVideo fill failed: no fill"}))
        << "reported once, not every frame";
    service_.Configure("rewardedVideo", Delay(0.5));
    Frames(30);
    EXPECT_TRUE(service_.IsReady("rewardedVideo")) << "configuring again starts a new fill";
}

TEST_F(SimulatedPlacementServiceTest, OnePlacementOnScreenAtATime) {
    service_.Initialize("game-1", false);
    Frames(30);
    service_.Show("video", Collect());
    EXPECT_TRUE(service_.IsReady("rewardedVideo")) << "another placement stays ready";
    service_.Show("rewardedVideo", Collect());
    EXPECT_EQ(lines_.back(), "show rewardedVideo: video on screen");
    EXPECT_EQ(service_.Showing(), "video");
}

TEST_F(SimulatedPlacementServiceTest, CallbackMayShowAgain) {
    service_.Initialize("game-1", false);
    Frames(30);
    std::vector<std::string> shown;
    // Runs inside Settle. The ended placement must already be off screen when its callback is
    // called, or the second Show here would be refused as it is in the test above.
    service_.Show("video", [&](ShowResult) {
        service_.Show("video", Collect());  // refilling: nothing
        service_.Show("rewardedVideo", Collect());
        shown.emplace_back(service_.Showing());
    });
    service_.Settle(AdOutcome::Skip);
    EXPECT_EQ(shown, std::vector<std::string>{"rewardedVideo"});
    // Ends the show started from the callback. One result is expected, since the first show
    // reported to the lambda, which stores none, and the refused Show never calls back.
    service_.Settle(AdOutcome::Finish);
    EXPECT_EQ(results_, std::vector<ShowResult>{ShowResult::Finished});
}

TEST_F(SimulatedPlacementServiceTest, SecondInitialisationIsIgnored) {
    service_.Initialize("game-1", false);
    service_.Initialize("game-2", true);
    EXPECT_EQ(service_.GameId(), "game-1");
    EXPECT_FALSE(service_.TestMode());
    EXPECT_EQ(lines_.back(), "init game-2: already initialised");
}

}  // namespace
}  // namespace pb
