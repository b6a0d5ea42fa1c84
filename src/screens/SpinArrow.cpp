/*
 * Pays a finished spin once: a touched collider counts only while the wheel's rotateStop is up,
 * and paying lowers it again. The name of the collider's object is the index into the wheel's
 * prize list, so segment objects must be named by plain numbers.
 */
#include "screens/SpinArrow.h"

#include <charconv>
#include <string>

#include "platform/content/Declaration.h"
#include "platform/core/World.h"
#include "platform/physics/BoxCollider.h"
#include "screens/ScreenSteps.h"
#include "screens/SpinWheel.h"
#include "screens/Widgets.h"

namespace pullback {

namespace {

constexpr int kSegmentWithoutAnimation = 6;

// The segment index a name spells in plain decimal, or -1.
int SegmentIndex(const std::string& name, int segments) {
    int index = -1;
    const char* end = name.data() + name.size();
    const auto [last, error] = std::from_chars(name.data(), end, index);
    // With 7 segments "0" to "6" are accepted, while "7", "2a" and "" give -1. from_chars stops at
    // a trailing character without an error, so last != end is what refuses "2a".
    if (error != std::errc() || last != end || name.empty() || index < 0 || index >= segments) {
        return -1;
    }
    return index;
}

}  // namespace

void SpinArrow::ZoneStay(pb::BoxCollider& other) {
    SpinWheel* wheel = SpinWheel::instance.get();
    if (wheel == nullptr || !wheel->rotateStop) {
        return;
    }
    const int index = SegmentIndex(other.object().name(), wheel->segments());
    if (index < 0) {
        return;
    }
    // Until here itemNumber held the drawn segment index; from here it holds the coins won.
    wheel->itemNumber = wheel->prize[static_cast<std::size_t>(index)];
    screensteps::AddCoins(world().store(), wheel->itemNumber);
    if (index != kSegmentWithoutAnimation) {
        widgets::Show(wheel->coinAnim, true);
    }
    wheel->rotateStop = false;
}

void SpinArrow::Declare(pb::Declaration<SpinArrow>&) {}

}  // namespace pullback
