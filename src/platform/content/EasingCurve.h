#pragma once
// A curve sampled at a fraction of a duration (0..1), giving the fraction of
// a change done by then: one of a few standard shapes, or keyed points
// joined smoothly. Scene data such as a wheel's turn or a panel's slide.

#include <string>
#include <vector>

#include "platform/core/Math.h"

namespace pb {

template <class R>
class RecordDeclaration;

struct EasingCurve {
    // "linear", "easeIn", "easeOut", "easeInOut", "easeOutQuart", "easeOutBack"
    // or "keys".
    std::string shape = "linear";
    // For "keys": (fraction, value) points in ascending fraction. Between two
    // keys the curve is a monotone cubic (it never swings past either key);
    // before the first and after the last it holds that key's value.
    std::vector<Vec2> keys;

    // `t` outside 0..1 is clamped; a curve with an unknown shape or no keys
    // reads as linear (the validator reports it).
    float Evaluate(float t) const;

    static void Declare(RecordDeclaration<EasingCurve>& d);
    // A line per mistake, each starting with `where`.
    void Check(std::vector<std::string>& problems, const std::string& where) const;
};

}  // namespace pb
