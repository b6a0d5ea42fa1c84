/*
 * Declares an interface object's rectangle and style as content fields and checks the rectangle's
 * shape.
 */
#include "platform/ui/RectLayout.h"

#include "platform/content/Declaration.h"

namespace pb {

void RectLayout::Declare(Declaration<RectLayout>& d) {
    d.Field("rect", &RectLayout::rect, "x, y, width, height on the 1080 x 1920 screen, y up")
        .Field("style", &RectLayout::style, "a style name front ends map to a look");
}

void RectLayout::Validate(std::vector<std::string>& problems) const {
    // The vector can hold any count, so the four is enforced here.
    if (rect.size() != 4) {
        problems.push_back("rect needs exactly four numbers: x, y, width, height");
    }
}

}  // namespace pb
