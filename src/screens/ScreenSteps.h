#pragma once
// Small steps the reward screens share; each skips what the scene lacks.

#include <cstddef>
#include <string>
#include <vector>

#include "boot/SavedKeys.h"
#include "boot/SavedNumbers.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/store/ProgressStore.h"
#include "platform/ui/Text.h"
#include "screens/UI_Handler.h"
#include "screens/Widgets.h"

namespace pullback::screensteps {

template <class T>
T* At(const std::vector<pb::Ref<T>>& list, int i) {
    return i >= 0 && static_cast<std::size_t>(i) < list.size()
               ? list[static_cast<std::size_t>(i)].get()
               : nullptr;
}

// The object of entry i of a component list, shown or hidden; skipped when
// the list has no such entry.
template <class T>
void ShowObjectAt(const std::vector<pb::Ref<T>>& list, int i, bool shown) {
    if (T* c = At(list, i)) {
        c->object().SetActive(shown);
    }
}

// Adds to the coin balance and rewrites the HUD's coin label with it.
inline int AddCoins(pb::ProgressStore& store, int n) {
    const int coins = saved::Add(store, keys::Coin, n);
    if (UI_Handler* ui = UI_Handler::instance.get()) {
        widgets::SetNumber(ui->cointext, coins);
    }
    return coins;
}

// A panel of the interface hub, shown or hidden.
inline void ShowPanel(pb::Ref<pb::SceneObject> UI_Handler::*panel, bool shown) {
    if (UI_Handler* ui = UI_Handler::instance.get()) {
        widgets::Show(ui->*panel, shown);
    }
}

}  // namespace pullback::screensteps
