/*
 * Runs two sequences side by side from each activation: UIcoroutine slides the images one after
 * another in an endless loop, and Stop ends that loop after the delay. They are tied together by
 * the sequence name "UIcoroutine", which must be the same where it is started and where it is
 * stopped.
 */
#include "screens/UIelementsMovement.h"

#include "platform/content/Declaration.h"
#include "platform/core/World.h"

namespace pullback {

namespace {
// A resumption per frame at any frame rate up to 100 Hz.
constexpr double kStepWait = 0.01;
// Close enough to the target to count as arrived.
constexpr float kArrived = 1;
}  // namespace

// The start position is read once, so moving StarPoint later does not change where the images
// return to.
void UIelementsMovement::Init() {
    if (const pb::SceneObject* start = StarPoint.get()) {
        startHandPosition = start->position();
    }
}

void UIelementsMovement::Activate() {
    StartSequence("UIcoroutine", UIcoroutine());
    StartSequence("Stop", Stop());
}

pb::Sequence UIelementsMovement::UIcoroutine() {
    co_await pb::Wait{kStepWait};
    for (;;) {
        for (const pb::Ref<pb::SceneObject>& ref : MoveObject) {
            pb::SceneObject* hand = ref.get();
            if (hand == nullptr) {
                continue;
            }
            hand->SetActive(true);
            for (;;) {
                // The target is looked up again at each step, so a moving one is followed and a
                // lost one ends the slide.
                const pb::SceneObject* target = targetPoint.get();
                if (target == nullptr ||
                    pb::Length(target->position() - hand->position()) <= kArrived) {
                    break;
                }
                // The step covers one frame's time, which fits the one resumption per frame that
                // kStepWait gives. At speed 1000 and 0.016 s it is 16 units.
                const float step = speed * static_cast<float>(world().deltaTime());
                hand->SetPosition(pb::MoveTowards(hand->position(), target->position(), step));
                co_await pb::Wait{kStepWait};
            }
            // Arrived: back to the start, hidden; the next one moves in this same frame.
            hand->SetPosition(startHandPosition);
            hand->SetActive(false);
        }
        // This wait keeps the outer loop from spinning forever within one frame when there is no
        // image or no target to wait on.
        co_await pb::Wait{kStepWait};
    }
}

pb::Sequence UIelementsMovement::Stop() {
    co_await pb::Wait{static_cast<double>(delay)};
    for (const pb::Ref<pb::SceneObject>& ref : MoveObject) {
        if (pb::SceneObject* hand = ref.get()) {
            hand->SetActive(false);
        }
    }
    // Without this the loop would show the next image again. An image caught in mid-slide is
    // hidden where it stands and is not put back at the start.
    StopSequence("UIcoroutine");
}

void UIelementsMovement::Declare(pb::Declaration<UIelementsMovement>& d) {
    d.Field("StarPoint", &UIelementsMovement::StarPoint, "marks where each slide starts again")
        .Field("MoveObject", &UIelementsMovement::MoveObject, "the hand images, moved in turn")
        .Field("targetPoint", &UIelementsMovement::targetPoint, "where each image slides to")
        .Field("speed", &UIelementsMovement::speed, "sliding speed, units per second")
        .Field("delay", &UIelementsMovement::delay,
               "seconds after each activation at which the hand is hidden");
}

}  // namespace pullback
