/*
 * Declares the picture name and tint of a world sprite as the fields content can set.
 */
#include "platform/ui/SpriteRenderer.h"

#include "platform/content/Declaration.h"

namespace pb {

void SpriteRenderer::Declare(Declaration<SpriteRenderer>& d) {
    d.Field("sprite", &SpriteRenderer::sprite, "picture name")
        .Field("color", &SpriteRenderer::color, "tint [r, g, b(, a)] 0..1");
}

}  // namespace pb
