#pragma once
// Steps on the scene's interface objects (panels, labels, car bodies) that
// skip what the content leaves unset, as every caller of them must.

#include <string>

#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Text.h"

namespace pullback::widgets {

inline void Show(const pb::Ref<pb::SceneObject>& object, bool shown) {
    if (pb::SceneObject* o = object.get()) {
        o->SetActive(shown);
    }
}

inline void SetLabel(const pb::Ref<pb::Text>& label, const std::string& text) {
    if (pb::Text* t = label.get()) {
        t->SetText(text);
    }
}

// Balances and counts are shown in plain decimal.
inline void SetNumber(const pb::Ref<pb::Text>& label, int value) {
    if (pb::Text* t = label.get()) {
        t->SetText(std::to_string(value));
    }
}

}  // namespace pullback::widgets
