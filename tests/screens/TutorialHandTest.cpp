// The tutorial hand's slide, frame by frame, its stop after `delay`, and the
// timed hiding of prompts by `deactive`.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "screens/UIelementsMovement.h"
#include "screens/deactive.h"
#include "support/CaseName.h"
#include "support/GameFixture.h"

namespace pullback {
namespace {

// Drives the sliding tutorial hand and the timed hiding of an object in a world stepped at 60
// frames a second, and checks what is visible after chosen frames. The hand tests share a prompt
// with three images; switching the prompt on starts the cycle, and `Shown` and `Slid` read its
// progress back from the images alone. The hiding test instead steps until its object goes off and
// compares that moment with the expected one.
constexpr double kFrame = 1.0 / 60.0;
constexpr pb::Vec3 kStart{540, 900, 0};
constexpr pb::Vec3 kTarget{540, 400, 0};  // 500 below the start

class TutorialHandTest : public test::GameFixture {
  protected:
    // The prompt, inactive, with three hand images at the start point.
    TutorialHandTest() {
        prompt = &Object("Prompt");
        // The prompt is off while it is wired, so each test chooses the moment of activation and
        // counts its frames from there.
        prompt->SetActive(false);
        pb::SceneObject& start = Object("HandStart", prompt);
        start.SetPosition(kStart);
        pb::SceneObject& target = Object("HandTarget", prompt);
        target.SetPosition(kTarget);
        hand = &Add<UIelementsMovement>(*prompt);
        hand->StarPoint = &start;
        hand->targetPoint = &target;
        // Far beyond the roughly two seconds of the slide test, so the stop cannot cut a cycle
        // short; the delay test sets its own value.
        hand->delay = 100;
        for (int i = 0; i < 3; ++i) {
            pb::SceneObject& image = Object("Hand" + std::to_string(i), prompt);
            image.SetPosition(kStart);
            image.SetActive(false);
            images.push_back(&image);
            // `images` and `MoveObject` are filled in the same order, so an index from `Shown` is
            // also the hand's index.
            hand->MoveObject.emplace_back(&image);
        }
    }
    // Which image is shown (-1 for none; more than one is a failure).
    int Shown() const {
        int shown = -1;
        for (std::size_t i = 0; i < images.size(); ++i) {
            if (images[i]->activeSelf()) {
                // A non-fatal check: with two images up the failure is recorded and the higher
                // index is returned.
                EXPECT_EQ(shown, -1) << "two images shown at once";
                shown = static_cast<int>(i);
            }
        }
        return shown;
    }
    // Distance slid from the start by the shown image.
    float Slid() const {
        const int i = Shown();
        // The slide runs towards smaller y, so start minus current is positive: y 883.33 gives
        // 16.67. With nothing shown the result is 0.
        return i < 0 ? 0 : kStart.y - images[static_cast<std::size_t>(i)]->position().y;
    }

    pb::SceneObject* prompt = nullptr;
    UIelementsMovement* hand = nullptr;
    std::vector<pb::SceneObject*> images;
};

struct SlideFrame {
    int frame;  // frames after the activation
    int shown;  // image shown after that frame, -1 for none
    float slid;
};

TEST_F(TutorialHandTest, EachImageSlidesInTurnOneStepPerFrameAndTheCycleStartsAgain) {
    prompt->SetActive(true);
    // 500 units at this step take exactly 30 frames. An image rests on the target in frame 30, and
    // in frame 31 it is put back while the next takes its first step. After the third image, frame
    // 91 shows nothing, so a cycle lasts 91 frames and frame 92 looks like frame 1.
    const float step = 1000.0f / 60.0f;
    const std::vector<SlideFrame> expected = {
        {1, 0, step},  {2, 0, 2 * step}, {29, 0, 29 * step}, {30, 0, 500},
        {31, 1, step}, {60, 1, 500},     {61, 2, step},      {90, 2, 500},
        {91, -1, 0},   {92, 0, step},    {121, 0, 500},      {122, 1, step},
    };
    // The count runs on from row to row, so the rows must be in ascending order of frame.
    int frame = 0;
    for (const SlideFrame& e : expected) {
        while (frame < e.frame) {
            world.Frame(kFrame);
            ++frame;
        }
        EXPECT_EQ(Shown(), e.shown) << "frame " << frame;
        EXPECT_NEAR(Slid(), e.slid, 1e-2f) << "frame " << frame;
    }
    // Each hidden image is back at the start point.
    for (std::size_t i = 0; i < images.size(); ++i) {
        if (!images[i]->activeSelf()) {
            EXPECT_EQ(images[i]->position(), kStart) << "image " << i;
        }
    }
}

TEST_F(TutorialHandTest, AnImageAlreadyAtTheTargetIsPutBackAndHiddenAtOnce) {
    // Half a unit short of the target already counts as arrived.
    images[0]->SetPosition({540, 400.5f, 0});
    prompt->SetActive(true);
    world.Frame(kFrame);
    EXPECT_EQ(Shown(), 1) << "the second image takes its first step in the same frame";
    EXPECT_EQ(images[0]->position(), kStart);
}

TEST_F(TutorialHandTest, AfterTheDelayEveryImageIsHiddenUntilTheNextActivation) {
    hand->delay = 4;
    prompt->SetActive(true);
    // This runs 238 frames. Two cycles of 91 leave 56, which falls in the second image's turn (31
    // to 60), so that image is caught in mid-slide and is the one whose position is kept below.
    Seconds(4 - 2 * kFrame);
    EXPECT_NE(Shown(), -1);
    Seconds(2 * kFrame);
    EXPECT_EQ(Shown(), -1) << "hidden 4 s after the activation";
    const pb::Vec3 stoppedAt = images[1]->position();
    Seconds(3);
    EXPECT_EQ(Shown(), -1) << "and it stays hidden";

    prompt->SetActive(false);
    prompt->SetActive(true);
    world.Frame(kFrame);
    EXPECT_EQ(Shown(), 0) << "a new activation starts the cycle again";
    EXPECT_EQ(images[1]->position(), stoppedAt) << "an interrupted image waits where it stopped";
}

TEST_F(TutorialHandTest, WithNoImagesTheHandOnlyWaits) {
    // An empty list must get through a second of frames without an image being looked up in it.
    hand->MoveObject.clear();
    prompt->SetActive(true);
    Seconds(1);
    EXPECT_EQ(Shown(), -1);
}

struct HideCase {
    const char* name;
    std::vector<double> toggles;  // times at which the object is switched off and on again
    // The latest toggle plus 2 s: with toggles at 0.5 and 1.8 the answer is 3.8, not 2.5.
    double hiddenAt;
};

void PrintTo(const HideCase& c, std::ostream* os) { *os << c.name; }

class DeactiveTest : public test::GameFixture, public ::testing::WithParamInterface<HideCase> {};

TEST_P(DeactiveTest, HidesItsObjectTwoSecondsAfterTheLatestActivation) {
    const HideCase& c = GetParam();
    pb::SceneObject& message = Object("Message");
    message.SetActive(false);
    Add<deactive>(message);
    const double t0 = world.time();
    message.SetActive(true);
    std::size_t next = 0;
    // Negative means not hidden yet. If the object never goes off, the loop ends at 6 s and the -1
    // fails the final check.
    double hiddenAt = -1;
    while (world.time() - t0 < 6 && hiddenAt < 0) {
        world.Frame(kFrame);
        const double t = world.time() - t0;
        // The small slack is for summed frame times that land just under a toggle time such as
        // 1.5.
        if (next < c.toggles.size() && t >= c.toggles[next] - 1e-9) {
            message.SetActive(false);
            message.SetActive(true);
            ++next;
        }
        if (!message.activeSelf()) {
            hiddenAt = t;
        }
    }
    // Hiding is only noticed after a whole frame, hence a tolerance of one frame.
    EXPECT_NEAR(hiddenAt, c.hiddenAt, kFrame + 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Activations, DeactiveTest,
                         ::testing::Values(HideCase{"Once", {}, 2},
                                           HideCase{"AgainAt1_5", {1.5}, 3.5},
                                           HideCase{"AgainTwice", {0.5, 1.8}, 3.8}),
                         pb::test::CaseName());

}  // namespace
}  // namespace pullback
