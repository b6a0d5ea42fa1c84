/*
 * Turns a fraction of time into a fraction of a change, by a formula picked by name or by a smooth
 * curve through keyed points. Evaluate clamps its input, looks the name up on each call and hands
 * keyed curves to EvaluateKeys, which takes its slopes from KeySlope. Evaluate reports nothing
 * about bad data; Check does that separately, over the fields that Declare opens to scene data.
 */
#include "platform/content/EasingCurve.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/content/Declaration.h"

namespace pb {

namespace {

enum class Shape { Linear, EaseIn, EaseOut, EaseInOut, EaseOutQuart, EaseOutBack, Keys, Unknown };

// The match is exact, so "EaseIn" is Unknown. A new shape needs an entry here, a case in Evaluate
// and a mention in the text given by Declare.
Shape ShapeOf(const std::string& name) {
    struct Named {
        const char* name;
        Shape shape;
    };
    static constexpr Named kShapes[] = {
        {"linear", Shape::Linear},
        {"easeIn", Shape::EaseIn},
        {"easeOut", Shape::EaseOut},
        {"easeInOut", Shape::EaseInOut},
        {"easeOutQuart", Shape::EaseOutQuart},
        {"easeOutBack", Shape::EaseOutBack},
        {"keys", Shape::Keys},
    };
    for (const Named& n : kShapes) {
        if (name == n.name) {
            return n.shape;
        }
    }
    return Shape::Unknown;
}

float Cube(float x) { return x * x * x; }

// Slopes at the keys by Fritsch and Carlson: the chord slopes averaged
// harmonically, zero where the curve turns, so no segment overshoots.
float KeySlope(const std::vector<Vec2>& k, std::size_t i) {
    // Slope of the straight line from key a to the next; two keys at the same x give 0 instead of
    // a division by zero.
    auto chord = [&](std::size_t a) {
        const float dx = k[a + 1].x - k[a].x;
        return dx > 0 ? (k[a + 1].y - k[a].y) / dx : 0.0f;
    };
    // Needs two keys or more, since chord(0) reads k[1]. The end keys have a chord on one side
    // only and take its slope.
    const std::size_t last = k.size() - 1;
    if (i == 0) {
        return chord(0);
    }
    if (i == last) {
        return chord(last - 1);
    }
    const float before = chord(i - 1);
    const float after = chord(i);
    // A sign change is a peak or a dip, and a zero is a flat side. Leaving here also keeps the sum
    // below from being zero.
    if (before * after <= 0) {
        return 0;
    }
    // Chords of 1 and 3 give 2 * 1 * 3 / 4 = 1.5, nearer the gentler one than their mean of 2.
    return 2 * before * after / (before + after);
}

float EvaluateKeys(const std::vector<Vec2>& k, float t) {
    if (t <= k.front().x) {
        return k.front().y;
    }
    if (t >= k.back().x) {
        return k.back().y;
    }
    // The first key right of t. As t lies strictly between the end keys, rising keys put both i
    // and i + 1 in range: with keys at 0, 0.5 and 1, a t of 0.5 gives upper 2 and i 1.
    const auto upper =
        std::upper_bound(k.begin(), k.end(), t, [](float v, const Vec2& key) { return v < key.x; });
    const auto i = static_cast<std::size_t>(upper - k.begin()) - 1;
    const Vec2 a = k[i];
    const Vec2 b = k[i + 1];
    const float dx = b.x - a.x;
    if (dx <= 0) {
        return b.y;
    }
    const float s = (t - a.x) / dx;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // A cubic Hermite segment: s = 0 gives a.y and s = 1 gives b.y. The slopes are per unit of x,
    // so dx scales them to the segment. Keys (0, 0) and (1, 1) have slopes of 1, and s = 0.5 gives
    // 0.125 + 0.5 - 0.125 = 0.5.
    return h00 * a.y + h10 * dx * KeySlope(k, i) + h01 * b.y + h11 * dx * KeySlope(k, i + 1);
}

}  // namespace

float EasingCurve::Evaluate(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ShapeOf(shape)) {
        case Shape::EaseIn:
            return Cube(t);
        case Shape::EaseOut:
            return 1 - Cube(1 - t);
        case Shape::EaseInOut:
            // Both halves give 0.5 at t = 0.5 (4 * 0.125 and 1 - 4 * 0.125), so the curve has no
            // jump there.
            return t < 0.5f ? 4 * Cube(t) : 1 - 4 * Cube(1 - t);
        case Shape::EaseOutQuart: {
            const float u = 1 - t;
            return 1 - u * u * u * u;
        }
        case Shape::EaseOutBack: {
            // Runs about a tenth past the end and settles back.
            constexpr float kBack = 1.70158f;
            const float u = t - 1;
            // At t = 0, u is -1 and the sum is 1 - 2.70158 + 1.70158 = 0; at t = 1, u is 0 and the
            // sum is 1.
            return 1 + (kBack + 1) * Cube(u) + kBack * u * u;
        }
        case Shape::Keys:
            if (!keys.empty()) {
                return EvaluateKeys(keys, t);
            }
            return t;
        case Shape::Linear:
        case Shape::Unknown:
            return t;
    }
    return t;
}

void EasingCurve::Check(std::vector<std::string>& problems, const std::string& where) const {
    const Shape s = ShapeOf(shape);
    if (s == Shape::Unknown) {
        problems.push_back(where + ": unknown curve shape \"" + shape + "\"");
        return;
    }
    if (s != Shape::Keys) {
        if (!keys.empty()) {
            problems.push_back(where + ": keys are read only with the shape \"keys\"");
        }
        return;
    }
    if (keys.size() < 2) {
        problems.push_back(where + ": a keyed curve needs at least two keys");
    }
    for (std::size_t i = 1; i < keys.size(); ++i) {
        // Written as "not greater" so that a NaN, which compares false, is reported along with
        // equal and falling fractions.
        if (!(keys[i].x > keys[i - 1].x)) {
            problems.push_back(where + "/keys/" + std::to_string(i) +
                               ": fractions must rise from key to key");
        }
    }
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!std::isfinite(keys[i].x) || !std::isfinite(keys[i].y)) {
            problems.push_back(where + "/keys/" + std::to_string(i) + ": not a finite number");
        }
    }
}

void EasingCurve::Declare(RecordDeclaration<EasingCurve>& d) {
    d.Field("shape", &EasingCurve::shape,
            "linear, easeIn, easeOut, easeInOut, easeOutQuart, easeOutBack or keys")
        .Field("keys", &EasingCurve::keys, "for keys: [fraction, value] points, fractions rising");
}

}  // namespace pb
