/*
 * Draws a segment and a number of whole turns, rotates its own object there over many frames, then
 * raises rotateStop, the signal on which SpinArrow pays. MakeReady has to run before the first
 * Spin, because it sets the anglePerItem that the target angle is built from. While the turn runs,
 * spinning makes a further Spin return at once. Another round goes through OnSpinAgain, which asks
 * for the video, and OnCompleteVideo, which resets the state and swaps the buttons back.
 */
#include "screens/SpinWheel.h"

#include <string>

#include "ads/AdsManager.h"
#include "platform/content/Declaration.h"
#include "platform/core/Math.h"
#include "platform/core/World.h"
#include "screens/ScreenSteps.h"
#include "screens/UI_Handler.h"
#include "screens/Widgets.h"

namespace pullback {

namespace {

using widgets::Show;

constexpr int kFewestTurns = 2;
constexpr int kMostTurns = 3;
constexpr double kSecondsPerTurn = 5;

}  // namespace

// The first wheel to activate takes the slot; a later one leaves it alone while it is filled.
void SpinWheel::Activate() {
    if (!instance) {
        instance = this;
    }
}

void SpinWheel::Begin() { MakeReady(); }

void SpinWheel::MakeReady() {
    itemNumber = 0;
    spinning = false;
    rotateStop = false;
    // Whole degrees, as the segments are laid out: 7 segments are 51 apart.
    const int wholeDegrees = prize.empty() ? 0 : 360 / segments();
    anglePerItem = static_cast<float>(wholeDegrees);
}

void SpinWheel::Spin() {
    if (spinning || prize.empty()) {
        return;
    }
    rotateStop = false;
    pb::Random& random = world().random();
    // Range leaves its upper bound out, hence the + 1: the draw is 2 or 3 turns, lasting 10 or 15
    // seconds.
    randomTime = random.Range(kFewestTurns, kMostTurns + 1);
    itemNumber = random.Range(0, segments());
    const double time = kSecondsPerTurn * randomTime;
    // With 7 segments, segment 3 and 2 turns this is 51 * 3 + 720 = 873 degrees, counted from
    // angle 0 and not from where the wheel stands.
    const float maxAngle =
        anglePerItem * static_cast<float>(itemNumber) + 360.0f * static_cast<float>(randomTime);
    StartSequence("SpinTheWheel", SpinTheWheel(time, maxAngle));
    Show(spinBtn, false);
}

pb::Sequence SpinWheel::SpinTheWheel(double time, float maxAngle) {
    spinning = true;
    double timer = 0;
    pb::SceneObject& wheel = object();
    const float startAngle = pb::WrapDegrees(wheel.localEulerAngles().z);
    // The start is taken off so that the turn ends on the drawn segment
    // whatever angle the last spin left the wheel at.
    maxAngle -= startAngle;
    static const pb::EasingCurve kLinear;
    const int curves = static_cast<int>(animationCurves.size());
    // The reference is held across frames, so animationCurves must not be resized during a spin;
    // the fallback is static for the same reason.
    const pb::EasingCurve& curve =
        curves == 0 ? kLinear
                    : animationCurves[static_cast<std::size_t>(world().random().Range(0, curves))];
    while (timer < time) {
        const float done = curve.Evaluate(static_cast<float>(timer / time));
        wheel.SetLocalEulerAngles({0, 0, startAngle + maxAngle * done});
        timer += world().deltaTime();
        co_await pb::NextFrame{};
    }
    // The loop ends without drawing the full time, so the exact end angle is set here. From a
    // start of 153 degrees a target of 873 leaves 720 to turn, and the wheel ends on 873.
    wheel.SetLocalEulerAngles({0, 0, startAngle + maxAngle});
    spinning = false;
    rotateStop = true;
    Show(SpinAgainBtn, true);
}

void SpinWheel::OnSpinAgain() {
    Show(coinAnim, false);
    if (UI_Handler* ui = UI_Handler::instance.get()) {
        ui->clickSpin = true;
    }
    AskRewardedVideo(AdsManager::Priority::Plexa);
}

void SpinWheel::OnCompleteVideo() {
    MakeReady();
    Show(spinBtn, true);
    Show(SpinAgainBtn, false);
}

void SpinWheel::ClosePanel() { screensteps::ShowPanel(&UI_Handler::spinpanel, false); }

void SpinWheel::Validate(std::vector<std::string>& problems) const {
    if (prize.empty()) {
        problems.push_back("prize: the wheel needs at least one segment");
    }
    // A spin would still run on the fallback curve, but the content is reported as incomplete.
    if (animationCurves.empty()) {
        problems.push_back("animationCurves: the wheel needs at least one curve");
    }
    for (std::size_t i = 0; i < animationCurves.size(); ++i) {
        animationCurves[i].Check(problems, "animationCurves/" + std::to_string(i));
    }
}

void SpinWheel::Declare(pb::Declaration<SpinWheel>& d) {
    d.Field("prize", &SpinWheel::prize, "coins of each segment; the count is the segment count")
        .Field("animationCurves", &SpinWheel::animationCurves,
               "turn done over time done; one picked at random per spin")
        .Field("spinBtn", &SpinWheel::spinBtn, "the spin button, hidden while a spin runs")
        .Field("SpinAgainBtn", &SpinWheel::SpinAgainBtn, "offers one more spin for a video")
        .Field("coinAnim", &SpinWheel::coinAnim, "coins shown after a win")
        .Op("Spin", &SpinWheel::Spin)
        .Op("OnSpinAgain", &SpinWheel::OnSpinAgain)
        .Op("OnCompleteVideo", &SpinWheel::OnCompleteVideo)
        .Op("ClosePanel", &SpinWheel::ClosePanel)
        .Slot(&SpinWheel::instance);
}

}  // namespace pullback
