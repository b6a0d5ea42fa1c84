/*
 * Declares an image's picture name, radial fill and tint as content fields; the ranges are
 * described, not enforced.
 */
#include "platform/ui/Image.h"

#include "platform/content/Declaration.h"

namespace pb {

void Image::Declare(Declaration<Image>& d) {
    d.Field("sprite", &Image::sprite, "picture name")
        .Field("fillAmount", &Image::fillAmount, "radial fill 0..1 (1: whole image)")
        .Field("color", &Image::color, "tint [r, g, b(, a)] 0..1");
}

}  // namespace pb
