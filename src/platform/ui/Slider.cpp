/*
 * Declares a bar's two end values and current value as content fields, without clamping the value.
 */
#include "platform/ui/Slider.h"

#include "platform/content/Declaration.h"

namespace pb {

void Slider::Declare(Declaration<Slider>& d) {
    d.Field("minValue", &Slider::minValue, "value at the left end")
        .Field("maxValue", &Slider::maxValue, "value at the right end")
        .Field("value", &Slider::value, "current value");
}

}  // namespace pb
