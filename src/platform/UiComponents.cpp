/*
 * Names the fields of the interface components for their Declaration, with a short text on the
 * meaning of each. Beyond that, RectLayout checks its own shape and Text passes changes on to the
 * world's observer.
 */
#include "platform/Declaration.h"
#include "platform/Image.h"
#include "platform/RectLayout.h"
#include "platform/Text.h"
#include "platform/World.h"

namespace pb {

void RectLayout::Declare(Declaration<RectLayout>& d) {
    d.Field("rect", &RectLayout::rect, "x, y, width, height on the 1080 x 1920 screen, y up")
        .Field("style", &RectLayout::style, "a style name front ends map to a look");
}

// Appends to the caller's list instead of stopping, so problems found earlier are kept. Only the
// count is checked, so an empty rect is reported like one with five numbers.
void RectLayout::Validate(std::vector<std::string>& problems) const {
    if (rect.size() != 4) {
        problems.push_back("rect needs exactly four numbers: x, y, width, height");
    }
}

void Text::SetText(std::string text) {
    // Setting the same text again returns here, so code may call this every frame without flooding
    // the observer.
    if (text == text_) {
        return;
    }
    // Stored before the notification, so an observer that reads the label sees the new text.
    text_ = std::move(text);
    world().observer().TextChanged(*this);
}

void Text::Declare(Declaration<Text>& d) {
    d.Field("text", &Text::text_, "the label's text").Field("fontSize", &Text::fontSize,
                                                           "points on the reference screen");
}

void Image::Declare(Declaration<Image>& d) {
    d.Field("sprite", &Image::sprite, "picture name")
        .Field("fillAmount", &Image::fillAmount, "radial fill 0..1 (1: whole image)")
        .Field("color", &Image::color, "tint [r, g, b(, a)] 0..1");
}

void SpriteRenderer::Declare(Declaration<SpriteRenderer>& d) {
    d.Field("sprite", &SpriteRenderer::sprite, "picture name")
        .Field("color", &SpriteRenderer::color, "tint [r, g, b(, a)] 0..1");
}

void Slider::Declare(Declaration<Slider>& d) {
    d.Field("minValue", &Slider::minValue, "value at the left end")
        .Field("maxValue", &Slider::maxValue, "value at the right end")
        .Field("value", &Slider::value, "current value");
}

}  // namespace pb
