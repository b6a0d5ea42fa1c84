/*
 * Eases an object's local z scale towards a length that callers change in whole steps. Activation
 * takes the current z as the base length, and ChangeSize counts in that base to set targetScale.
 * Tick then closes the gap frame by frame.
 */
#include "car/Scaling.h"

#include "platform/content/Declaration.h"
#include "platform/core/World.h"

namespace pullback {

void Scaling::Activate() {
    if (!instance) {
        instance = this;
    }
    startSize = 1;
    minSize = 1;
    maxSize = 25;
    // Each showing starts from the length the object has now (1 after Deactivate).
    pb::Vec3 scale = object().localScale();
    baseScale = scale.z;
    object().SetLocalScale({scale.x, scale.y, baseScale * startSize});
    currScale = startSize;
    targetScale = baseScale * startSize;
}

void Scaling::ChangeSize(bool bigger) {
    currScale += bigger ? 1.0f : -1.0f;
    // One more than maxSize on purpose: the line may reach 26 base lengths.
    const float top = maxSize + 1;
    // With a base of 1, growing from 26 gives 27 and is cut back to 26; shrinking from 1 gives 0
    // and returns to 1.
    if (currScale < minSize) {
        currScale = minSize;
    } else if (currScale > top) {
        currScale = top;
    }
    targetScale = currScale * baseScale;
}

void Scaling::Tick() {
    const pb::Vec3 scale = object().localScale();
    const auto t = static_cast<float>(speed * world().deltaTime());
    // x and y are their own targets, so only z moves: at speed 2 a frame of 0.02 s covers 0.04 of
    // the remaining gap.
    object().SetLocalScale(pb::Lerp(scale, {scale.x, scale.y, targetScale}, t));
}

// Putting z back to 1 keeps a stretched length from becoming the base of the next activation.
void Scaling::Deactivate() { object().SetLocalScale({5, 5, 1}); }

void Scaling::Declare(pb::Declaration<Scaling>& d) {
    d.Field("startSize", &Scaling::startSize,
            "length at each showing, in base lengths (reset to 1)")
        .Field("minSize", &Scaling::minSize, "shortest length, in base lengths (reset to 1)")
        .Field("maxSize", &Scaling::maxSize, "longest length minus one (reset to 25)")
        .Field("speed", &Scaling::speed, "easing towards the target length, per second")
        .Field("targetScale", &Scaling::targetScale, "run time: the z scale eased towards")
        .Field("baseScale", &Scaling::baseScale, "run time: the z scale at activation")
        .Field("currScale", &Scaling::currScale, "run time: the length in base lengths")
        .Op("ChangeSize", &Scaling::ChangeSize)
        .Slot(&Scaling::instance);
}

}  // namespace pullback
