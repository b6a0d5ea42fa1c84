#include "boot/Loading.h"

#include "boot/SavedKeys.h"
#include "boot/Scenes.h"
#include "boot/Tutorial.h"
#include "platform/content/Declaration.h"
#include "platform/core/World.h"
#include "platform/store/ProgressStore.h"

namespace pullback {

void Loading::Init() {
    pb::ProgressStore& store = world().store();
    if (!store.HasKey(keys::Tutorial)) {
        store.SetInt(keys::Tutorial, 0);
    }
}

void Loading::Begin() { StartSequence("delayLoad", delayLoad()); }

pb::Sequence Loading::delayLoad() {
    co_await pb::Wait{1.0};
    // Any value but 0 counts as finished: only the finish ever writes it.
    world().LoadScene(InTutorial(world().store()) ? scenes::Tutorial : scenes::Game);
}

void Loading::Declare(pb::Declaration<Loading>& d) { (void)d; }

}  // namespace pullback
