/*
 * Stores a label's text and reports real changes to the world's observer.
 */
#include "platform/ui/Text.h"

#include "platform/content/Declaration.h"
#include "platform/core/World.h"

namespace pb {

void Text::SetText(std::string text) {
    if (text == text_) {
        return;
    }
    // Stored before the notice, so an observer reading text() gets the new value.
    text_ = std::move(text);
    world().observer().TextChanged(*this);
}

void Text::Declare(Declaration<Text>& d) {
    d.Field("text", &Text::text_, "the label's text")
        .Field("fontSize", &Text::fontSize, "points on the reference screen");
}

}  // namespace pb
