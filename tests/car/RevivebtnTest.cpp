// The revive countdown: its image running out to exactly 0 declines the revive.

#include <gtest/gtest.h>

#include "car/CarRig.h"
#include "car/Revivebtn.h"
#include "platform/ui/Image.h"

namespace pullback::test {
namespace {

// Sets a countdown image's fill by hand and checks what its button component does once the fill is
// 0. Build makes the countdown and shows the panels, a test then changes fillAmount and runs
// frames, and the results are read from the panels, the countdown's active flag and the image.
class ReviveCountdown : public CarRig {
  protected:
    // The countdown on the revive panel, as the scene has it, or on its own.
    void Build(bool onRevivePanel) {
        countdown = &Object("Countdown", onRevivePanel ? revivePanel : nullptr);
        image = &Add<pb::Image>(*countdown);
        button = &Add<Revivebtn>(*countdown);
        revivePanel->SetActive(true);
        gamePanel->SetActive(true);
        StartRun();
    }
    // Null until Build runs; a second Build in the same test points all three at a new countdown.
    pb::SceneObject* countdown = nullptr;
    pb::Image* image = nullptr;
    Revivebtn* button = nullptr;
};

TEST_F(ReviveCountdown, FindsItsOwnImageWhenShown) {
    Build(true);
    EXPECT_EQ(button->btncomp.get(), image);
}

TEST_F(ReviveCountdown, RunningOutDeclinesTheReviveOnce) {
    for (bool onPanel : {true, false}) {
        SCOPED_TRACE(onPanel ? "on the revive panel" : "on its own");
        Build(onPanel);
        image->fillAmount = 0.001f;
        Frames(3);
        EXPECT_TRUE(Shown(revivePanel)) << "only exactly 0 ends the countdown";

        image->fillAmount = 0;
        Frames(1);
        EXPECT_FALSE(Shown(revivePanel));
        EXPECT_TRUE(Shown(failPanel));
        EXPECT_FALSE(Shown(gamePanel));
        EXPECT_FALSE(countdown->activeSelf());
        EXPECT_EQ(image->fillAmount, 1.0f);

        // Hidden by hand, so that a second decline during the next three frames would show it
        // again.
        failPanel->SetActive(false);
        Frames(3);
        EXPECT_FALSE(Shown(failPanel)) << "ReviveMiss is called once";
    }
}

TEST_F(ReviveCountdown, HidingItFillsItAgain) {
    Build(true);
    image->fillAmount = 0.3f;
    // The countdown is a child here, so hiding the panel hides it too. The refill is expected at
    // once, without a frame.
    revivePanel->SetActive(false);
    EXPECT_EQ(image->fillAmount, 1.0f);
    revivePanel->SetActive(true);
    Frames(2);
    EXPECT_TRUE(Shown(revivePanel)) << "a refilled countdown does not decline";
}

TEST_F(ReviveCountdown, RunsOutQuietlyWithoutACar) {
    Build(false);
    world.Destroy(*carObj);
    Frames(1);
    image->fillAmount = 0;
    Frames(1);
    EXPECT_FALSE(countdown->activeSelf());
    EXPECT_EQ(image->fillAmount, 1.0f);
    EXPECT_TRUE(Shown(revivePanel)) << "no car: nothing to decline";
}

}  // namespace
}  // namespace pullback::test
