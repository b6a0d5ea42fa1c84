// Easing curves: the standard shapes at known points, clamping, keyed
// curves through their keys without overshoot, their content checks, and a
// curve read from scene data.

#include <sstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "platform/content/EasingCurve.h"
#include "support/CaseName.h"

namespace pb::test {
namespace {

// Checks what an easing curve returns, how it behaves between and beyond its keys, and which
// mistakes its content check reports. Shape builds a curve in memory from a shape name and, for
// keyed curves, a list of {fraction, value} points. A test then samples that curve with Evaluate
// or hands Check a list to fill with problems. Two tables carry the cases that need one sample or
// one message, with PrintTo naming their rows. The other tests sweep a curve or compare slopes to
// find what single points cannot show.
EasingCurve Shape(const std::string& shape, std::vector<Vec2> keys = {}) {
    EasingCurve c;
    c.shape = shape;
    c.keys = std::move(keys);
    return c;
}

struct Sample {
    const char* shape;
    float t;
    float value;
};

// "easeInOutAt0_75", "linearAtMinus0_5"
void PrintTo(const Sample& s, std::ostream* os) {
    // Default stream formatting drops trailing zeros, so 0.5f prints as "0.5" and -2 as "-2",
    // which ends up as "easeInAtMinus2".
    std::ostringstream at;
    at << s.t;
    std::string name = std::string(s.shape) + "At";
    for (char ch : at.str()) {
        // googletest takes only letters, digits and underscores in a parameter name, so the sign
        // and the point must be replaced.
        name += ch == '-' ? std::string("Minus") : std::string(1, ch == '.' ? '_' : ch);
    }
    *os << name;
}

class EasingShapes : public ::testing::TestWithParam<Sample> {};

TEST_P(EasingShapes, Samples) {
    const Sample& s = GetParam();
    EXPECT_NEAR(Shape(s.shape).Evaluate(s.t), s.value, 1e-5) << s.shape << " at " << s.t;
}

// The wanted values follow from powers of the distance to an end: easeIn gives 0.5^3 = 0.125,
// easeInOut gives 4 * 0.25^3 = 0.0625 and mirrors it to 0.9375 at 0.75, and easeOutQuart gives 1 -
// 0.5^4 = 0.9375.
INSTANTIATE_TEST_SUITE_P(
    Table, EasingShapes,
    ::testing::Values(Sample{"linear", 0.3f, 0.3f}, Sample{"easeIn", 0.5f, 0.125f},
                      Sample{"easeOut", 0.5f, 0.875f}, Sample{"easeInOut", 0.25f, 0.0625f},
                      Sample{"easeInOut", 0.5f, 0.5f}, Sample{"easeInOut", 0.75f, 0.9375f},
                      Sample{"easeOutQuart", 0.5f, 0.9375f},
                      // Clamped outside 0..1.
                      Sample{"linear", -0.5f, 0}, Sample{"easeOut", 1.5f, 1},
                      Sample{"easeIn", -2, 0}),
    CaseName());

TEST(EasingCurve, EveryShapeRunsFromZeroToOne) {
    for (const char* shape :
         {"linear", "easeIn", "easeOut", "easeInOut", "easeOutQuart", "easeOutBack"}) {
        const EasingCurve c = Shape(shape);
        EXPECT_NEAR(c.Evaluate(0), 0, 1e-6) << shape;
        EXPECT_NEAR(c.Evaluate(1), 1, 1e-6) << shape;
    }
}

TEST(EasingCurve, EaseOutBackRunsPastTheEndAndSettles) {
    const EasingCurve c = Shape("easeOutBack");
    // The peak lies inside the range, so 101 samples look for it. Its end value of 1 is covered by
    // the test above.
    float highest = 0;
    for (int i = 0; i <= 100; ++i) {
        highest = std::max(highest, c.Evaluate(static_cast<float>(i) / 100));
    }
    EXPECT_GT(highest, 1.05f);
    EXPECT_LT(highest, 1.15f);
}

TEST(EasingCurve, KeyedCurvePassesThroughItsKeysAndHoldsOutside) {
    // The keys leave gaps at both ends, so 0 and 1 fall outside them and must hold the values of
    // the nearest key, 0.1 and 1.
    const EasingCurve c = Shape("keys", {{0.2f, 0.1f}, {0.5f, 0.8f}, {0.9f, 1}});
    EXPECT_FLOAT_EQ(c.Evaluate(0.2f), 0.1f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0.8f);
    EXPECT_FLOAT_EQ(c.Evaluate(0.9f), 1);
    EXPECT_FLOAT_EQ(c.Evaluate(0), 0.1f) << "before the first key";
    EXPECT_FLOAT_EQ(c.Evaluate(1), 1) << "after the last key";
}

TEST(EasingCurve, KeyedCurveNeverSwingsPastItsKeys) {
    // Rising keys with a steep step and a flat top: a plain cubic spline
    // would overshoot the flat part and dip on the way.
    const EasingCurve c = Shape("keys", {{0, 0}, {0.1f, 0.05f}, {0.2f, 0.9f}, {0.6f, 1}, {1, 1}});
    float last = 0;
    for (int i = 0; i <= 1000; ++i) {
        const float v = c.Evaluate(static_cast<float>(i) / 1000);
        // Comparing with the previous sample catches a dip between two keys; the small tolerance
        // lets float rounding through.
        EXPECT_GE(v, last - 1e-6f) << "falls at " << i;
        EXPECT_LE(v, 1 + 1e-6f) << "overshoots at " << i;
        last = v;
    }
    EXPECT_FLOAT_EQ(c.Evaluate(0.8f), 1) << "flat between equal keys";
}

TEST(EasingCurve, KeyedCurveIsSmoothAtAKey) {
    const EasingCurve c = Shape("keys", {{0, 0}, {0.5f, 0.7f}, {1, 1}});
    const float h = 1e-3f;
    // Slopes are taken just before and just after the middle key. Straight lines between these
    // keys would give 0.7 / 0.5 = 1.4 and 0.3 / 0.5 = 0.6, far outside the tolerance.
    const float before = (c.Evaluate(0.5f) - c.Evaluate(0.5f - h)) / h;
    const float after = (c.Evaluate(0.5f + h) - c.Evaluate(0.5f)) / h;
    EXPECT_NEAR(before, after, 0.05f);
}

struct CheckCase {
    const char* id;
    EasingCurve curve;
    std::vector<std::string> problems;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.id; }

class EasingChecks : public ::testing::TestWithParam<CheckCase> {};

TEST_P(EasingChecks, ReportsEachMistake) {
    std::vector<std::string> problems;
    GetParam().curve.Check(problems, "curves/0");
    // The whole list is compared, so an extra problem, a missing one or a changed wording fails.
    EXPECT_EQ(problems, GetParam().problems);
}

// In KeysOutOfOrder the key at index 2 repeats the fraction 0.5: equal fractions count as not
// rising, and the place names the later key.
INSTANTIATE_TEST_SUITE_P(
    Table, EasingChecks,
    ::testing::Values(
        CheckCase{"Fine", Shape("easeOut"), {}},
        CheckCase{"FineKeys", Shape("keys", {{0, 0}, {1, 1}}), {}},
        CheckCase{"UnknownShape", Shape("bouncy"), {"curves/0: unknown curve shape \"bouncy\""}},
        CheckCase{
            "OneKey", Shape("keys", {{0, 0}}), {"curves/0: a keyed curve needs at least two keys"}},
        CheckCase{"KeysOutOfOrder",
                  Shape("keys", {{0, 0}, {0.5f, 1}, {0.5f, 1}}),
                  {"curves/0/keys/2: fractions must rise from key to key"}},
        CheckCase{"KeysOnAShape",
                  Shape("linear", {{0, 0}, {1, 1}}),
                  {"curves/0: keys are read only with the shape \"keys\""}}),
    CaseName());

}  // namespace
}  // namespace pb::test
