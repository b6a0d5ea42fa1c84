// The prize wheel: the turn's length and end angle for 7 and 8 segments, a
// spin refused while turning, the pointer paying only its first contact (and
// segment 6 without the coin animation), and a second spin after a video.

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "boot/SavedKeys.h"
#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/ui/Text.h"
#include "screens/SpinArrow.h"
#include "screens/SpinWheel.h"
#include "screens/UI_Handler.h"
#include "support/CaseName.h"
#include "support/GameFixture.h"

namespace pullback {
namespace {

// Spins a wheel to a known segment and checks how long it turns, where it stops and what the
// pointer pays. Build lays out the segments, the pointer and the buttons; Rig then seeds the
// world's generator so that the next Spin draws chosen turns and a chosen segment. RunToStop steps
// frames until the turn ends, and a few more frames let the pointer touch a segment and pay. Rig
// needs the segment count and so comes after Build, and nothing may draw from the generator
// between Rig and Spin.
constexpr float kRadius = 100;

// fmod keeps the sign of its input, so a negative rest is moved up by a full turn: -45 becomes
// 315.
float Wrap(float degrees) {
    float w = std::fmod(degrees, 360.0f);
    return w < 0 ? w + 360.0f : w;
}

// The draws a spin makes from a generator seeded with `seed`.
struct Draw {
    int turns;
    int item;
};
Draw DrawOf(std::uint64_t seed, int segments) {
    pb::Random r(seed);
    // The order and ranges must match those of Spin: turns first, then the segment. Swapped, the
    // same seed would give other values and Rig would choose wrong seeds.
    const int turns = r.Range(2, 4);
    return {turns, r.Range(0, segments)};
}

class SpinWheelTest : public test::GameFixture {
  protected:
    // A wheel of `prizes.size()` segments laid out as the content lays them:
    // segment i sits under the pointer when the wheel stands at i x the
    // segment angle.
    void Build(const std::vector<int>& prizes) {
        ui = &Add<UI_Handler>(Object("UI"));
        ui->cointext = &Add<pb::Text>(Object("CoinText"));
        pb::SceneObject& panel = Object("SpinPanel");
        ui->spinpanel = &panel;
        pb::SceneObject& wheelObject = Object("Wheel", &panel);
        // Inactive until the prizes, segments and buttons are in place, so the wheel does not
        // start half built.
        wheelObject.SetActive(false);
        wheel = &Add<SpinWheel>(wheelObject);
        wheel->prize = prizes;
        wheel->animationCurves.resize(2);
        wheel->animationCurves[1].shape = "easeOut";
        // Whole degrees: 360 / 7 gives 51, so seven segments cover 357 degrees and leave a gap of
        // 3.
        const int step = 360 / static_cast<int>(prizes.size());
        for (int i = 0; i < static_cast<int>(prizes.size()); ++i) {
            const float a = static_cast<float>(step * i) * std::numbers::pi_v<float> / 180;
            pb::SceneObject& segment = Object(std::to_string(i), &wheelObject);
            // Sine for x and cosine for y put segment 0 at the top and the others clockwise from
            // it. With eight segments, segment 2 lies at (100, 0) and comes to the top when the
            // wheel stands at 90.
            segment.SetLocalPosition({kRadius * std::sin(a), kRadius * std::cos(a), 0});
            auto& box = Add<pb::BoxCollider>(segment);
            box.size = {20, 20, 10};
            box.SetTrigger(true);
        }
        // Something on the wheel that is not a segment.
        pb::SceneObject& rim = Object("Rim", &wheelObject);
        // On the same spot as segment 0, so a stop at 0 degrees brings both to the pointer and
        // still must pay only the segment's 5 coins.
        rim.SetLocalPosition({0, kRadius, 0});
        Add<pb::BoxCollider>(rim).SetTrigger(true);

        wheel->spinBtn = &Object("SpinButton", &panel);
        wheel->SpinAgainBtn = &Object("SpinAgainButton", &panel);
        wheel->SpinAgainBtn->SetActive(false);
        wheel->coinAnim = &Object("CoinAnim", &panel);
        wheel->coinAnim->SetActive(false);

        pb::SceneObject& arrow = Object("Arrow", &panel);
        // A child of the panel, not of the wheel, so it stays at the top while the segments pass
        // beneath it.
        arrow.SetLocalPosition({0, kRadius, 0});
        auto& body = Add<pb::PhysicsBody>(arrow);
        // Kinematic and without gravity, so the pointer does not fall from its place.
        body.isKinematic = true;
        body.useGravity = false;
        Add<pb::BoxCollider>(arrow).SetTrigger(true);
        Add<SpinArrow>(arrow);

        wheelObject.SetActive(true);
        Frames(1);
    }

    // Seeds the run so that the next spin draws `turns` and `item`.
    void Rig(int turns, int item) {
        // Tries seeds on a separate generator, so the search takes no draws from the world's own.
        // The first match is then given to the world.
        for (std::uint64_t seed = 1; seed < 10000; ++seed) {
            const Draw d = DrawOf(seed, wheel->segments());
            if (d.turns == turns && d.item == item) {
                world.random().Seed(seed);
                return;
            }
        }
        FAIL() << "no seed draws " << turns << " turns and segment " << item;
    }

    float Angle() const { return Wrap(wheel->object().localEulerAngles().z); }
    // Runs frames until the wheel has stopped; returns the seconds it took.
    double RunToStop() {
        const double start = world.time();
        // 1800 frames are 30 s, twice the longest turn tested (3 x 5 s), so a wheel that never
        // stops fails instead of hanging.
        for (int i = 0; i < 60 * 30 && wheel->spinning; ++i) {
            Frames(1);
        }
        EXPECT_FALSE(wheel->spinning);
        return world.time() - start;
    }

    UI_Handler* ui = nullptr;
    SpinWheel* wheel = nullptr;
};

// The end angle is the segment times the angle per segment: 5 x 45 = 225, and with seven segments
// 6 x 51 = 306.
struct TurnCase {
    int segments;
    int turns;
    int item;
    float anglePerItem;
    float endAngle;
};

void PrintTo(const TurnCase& c, std::ostream* os) {
    *os << c.segments << "Segments" << c.turns << "TurnsSegment" << c.item;
}

class SpinWheelTurns : public SpinWheelTest, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(SpinWheelTurns, EndsOnTheDrawnSegmentAfterFiveSecondsAPerTurn) {
    const TurnCase& c = GetParam();
    Build(std::vector<int>(static_cast<std::size_t>(c.segments), 10));
    EXPECT_EQ(wheel->angle(), c.anglePerItem);
    Rig(c.turns, c.item);

    wheel->Spin();
    EXPECT_TRUE(wheel->spinning);
    EXPECT_FALSE(wheel->spinBtn->activeSelf());
    EXPECT_EQ(wheel->itemNumber, c.item);
    EXPECT_EQ(wheel->turns(), c.turns);
    const double seconds = RunToStop();
    // One and a half frames of tolerance, because the stop can only be seen at a frame's end.
    EXPECT_NEAR(seconds, 5.0 * c.turns, 1.5 / 60);
    EXPECT_NEAR(Angle(), c.endAngle, 0.01);
    // The pointer may already have paid in the frame of the stop, which clears rotateStop, so
    // either state is accepted.
    EXPECT_TRUE(wheel->rotateStop || store.GetInt(keys::Coin) > 0);
    EXPECT_TRUE(wheel->SpinAgainBtn->activeSelf());
    EXPECT_FALSE(wheel->spinBtn->activeSelf()) << "the spin button stays hidden until a video";
    // The turn must be about z alone; a tilt would carry the segments away from the pointer.
    const pb::Vec3 e = wheel->object().localEulerAngles();
    EXPECT_NEAR(e.x, 0, 1e-3);
    EXPECT_NEAR(e.y, 0, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Table, SpinWheelTurns,
                         ::testing::Values(TurnCase{8, 3, 5, 45, 225}, TurnCase{8, 2, 0, 45, 0},
                                           TurnCase{8, 2, 7, 45, 315}, TurnCase{7, 2, 6, 51, 306},
                                           TurnCase{7, 3, 1, 51, 51}),
                         pb::test::CaseName());

TEST_F(SpinWheelTest, TurnsOnlyForward) {
    Build({1, 2, 3, 4, 5, 6, 7, 8});
    Rig(2, 3);
    wheel->Spin();
    float last = wheel->object().localEulerAngles().z;
    float turned = 0;
    while (wheel->spinning) {
        Frames(1);
        const float now = wheel->object().localEulerAngles().z;
        // Wrapping keeps a step across 360 small: from 350 to 10 is 20. A step back by 5 becomes
        // 355 and fails the check below.
        const float step = Wrap(now - last);
        EXPECT_LT(step, 180) << "never backwards";
        turned += step;
        last = now;
    }
    // Two full turns and three segments: 720 + 135 = 855 degrees.
    EXPECT_NEAR(turned, 2 * 360 + 3 * 45, 0.05);
}

TEST_F(SpinWheelTest, RefusesASpinWhileTurning) {
    Build({1, 2, 3, 4, 5, 6, 7, 8});
    Rig(2, 3);
    wheel->Spin();
    Seconds(1);
    // Not rigged again, so a spin accepted here would make new draws and start the time over.
    wheel->Spin();
    EXPECT_EQ(wheel->itemNumber, 3);
    EXPECT_EQ(wheel->turns(), 2);
    // Adds the second that had already run before the refused call.
    const double seconds = 1 + RunToStop();
    EXPECT_NEAR(seconds, 10, 1.5 / 60) << "the first turn runs on unchanged";
    EXPECT_NEAR(Angle(), 135, 0.01);
}

struct PayCase {
    int item;
    int coins;
    bool coinAnim;
};

void PrintTo(const PayCase& c, std::ostream* os) { *os << "Segment" << c.item; }

class SpinWheelPays : public SpinWheelTest, public ::testing::WithParamInterface<PayCase> {};

TEST_P(SpinWheelPays, OnlyTheFirstContactAfterTheStop) {
    const PayCase& c = GetParam();
    store.SetInt(keys::Coin, 100);
    Build({5, 10, 15, 20, 25, 30, 35, 40});
    Rig(2, c.item);
    wheel->Spin();
    // Two turns take 10 s, so the wheel is still moving and segments have passed the pointer
    // without paying.
    Seconds(9.5);
    EXPECT_EQ(store.GetInt(keys::Coin), 100) << "nothing while turning";
    RunToStop();
    Frames(3);
    EXPECT_EQ(store.GetInt(keys::Coin), 100 + c.coins);
    EXPECT_EQ(ui->cointext->text(), std::to_string(100 + c.coins));
    // The field changes its meaning here: it is the segment while the wheel turns and the amount
    // once paid. Segment 5 becomes 30.
    EXPECT_EQ(wheel->itemNumber, c.coins) << "after the pay-out it holds the coins paid";
    EXPECT_FALSE(wheel->rotateStop);
    EXPECT_EQ(wheel->coinAnim->activeSelf(), c.coinAnim);
    // The segment stays under the pointer during this wait, so lasting contact must not pay again.
    Seconds(2);
    EXPECT_EQ(store.GetInt(keys::Coin), 100 + c.coins) << "paid once";
}

// The prize of segment i is 5 x (i + 1), so segment 6 pays 35, and it is the one case without the
// coin animation.
INSTANTIATE_TEST_SUITE_P(Segments, SpinWheelPays,
                         ::testing::Values(PayCase{0, 5, true}, PayCase{5, 30, true},
                                           PayCase{6, 35, false}, PayCase{7, 40, true}),
                         pb::test::CaseName());

TEST_F(SpinWheelTest, ASecondSpinAfterTheVideoStartsWhereTheFirstStoppedAndEndsOnItsSegment) {
    Build({5, 10, 15, 20, 25, 30, 35, 40});
    Rig(2, 5);
    wheel->Spin();
    RunToStop();
    Frames(2);
    ASSERT_EQ(store.GetInt(keys::Coin), 30);

    wheel->OnSpinAgain();
    EXPECT_TRUE(ui->clickSpin);
    EXPECT_FALSE(wheel->coinAnim->activeSelf());
    // Not rigged, so its prize is unknown; the total is read afterwards and serves as the base for
    // the last check.
    wheel->Spin();
    EXPECT_TRUE(wheel->spinning) << "Spin refuses only while turning";
    RunToStop();
    Frames(2);
    const int coinsAfterSecond = store.GetInt(keys::Coin);
    // Puts the wheel back to its state before a spin but leaves its angle alone, which the next
    // lines depend on.
    wheel->OnCompleteVideo();
    EXPECT_TRUE(wheel->spinBtn->activeSelf());
    EXPECT_FALSE(wheel->SpinAgainBtn->activeSelf());
    EXPECT_FALSE(wheel->spinning);
    EXPECT_FALSE(wheel->rotateStop);
    EXPECT_EQ(wheel->itemNumber, 0);

    const float from = Angle();
    Rig(3, 2);
    wheel->Spin();
    // Read before a frame has run, so a wheel that jumped back to zero at the start would show
    // here.
    EXPECT_NEAR(Angle(), from, 0.01) << "the turn starts where the wheel stands";
    RunToStop();
    // Segment 2 ends at 2 x 45 = 90 wherever the turn began, so the turn must allow for the
    // starting angle.
    EXPECT_NEAR(Angle(), 90, 0.01);
    Frames(2);
    EXPECT_EQ(store.GetInt(keys::Coin), coinsAfterSecond + 15);
}

TEST_F(SpinWheelTest, NoPayOutWithoutASegmentUnderThePointer) {
    Build({5, 10, 15, 20, 25, 30, 35, 40});
    Rig(2, 1);
    wheel->Spin();
    RunToStop();
    // Only the rim: the stop stays unpaid until a segment comes.
    wheel->object().FindChild("1")->SetActive(false);
    // With segment 1 switched off before these frames, the pointer finds nothing to pay and
    // rotateStop stays set, which keeps the prize open.
    Frames(3);
    EXPECT_EQ(store.GetInt(keys::Coin), 0);
    EXPECT_TRUE(wheel->rotateStop);
    wheel->object().FindChild("1")->SetActive(true);
    Frames(3);
    // The returning segment makes a new contact and collects the open prize, the 10 coins of
    // segment 1.
    EXPECT_EQ(store.GetInt(keys::Coin), 10);
}

}  // namespace
}  // namespace pullback
