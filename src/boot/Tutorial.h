#pragma once
// Whether this launch still plays the tutorial level: until its finish saves
// "Tutorial" = 1 (a store never written counts as unfinished).

#include "boot/SavedKeys.h"
#include "platform/store/ProgressStore.h"

namespace pullback {

inline bool InTutorial(const pb::ProgressStore& store) { return store.GetInt(keys::Tutorial) == 0; }

}  // namespace pullback
