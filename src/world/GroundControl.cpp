#include "world/GroundControl.h"

#include <algorithm>
#include <string>

#include "platform/content/Declaration.h"
#include "platform/core/World.h"
#include "world/LevelManager.h"

namespace pullback {

void GroundControl::Init() {
    // Room for more chunks than a level has, so that laying the road in the
    // scene's first frame takes no memory.
    constexpr std::size_t kChunks = 16;
    defaultGroundList.reserve(kChunks);
    defaultGroundPosList.reserve(kChunks);
    grounds.reserve(kChunks);
}

void GroundControl::Begin() {
    defaultGroundList.clear();
    defaultGroundPosList.clear();
    grounds.clear();
    Spawner();
}

void GroundControl::Spawner() {
    const LevelManager* levels = LevelManager::Instance.get();
    if (levels == nullptr) {
        return;
    }
    const int index = levels->Currentlevel;
    if (index < 0 || static_cast<std::size_t>(index) >= levels->levels.size()) {
        // Only a hand-edited store or a wrong debug level gets here.
        world().log().Error("GroundControl: level " + std::to_string(index + 1) +
                            " is not in the catalogue of " + std::to_string(levels->levels.size()) +
                            "; no road laid");
        return;
    }
    for (const pb::Prefab& chunk : levels->levels[static_cast<std::size_t>(index)].levelChunks) {
        pb::SceneObject* source = chunk.root.get();
        if (source == nullptr) {
            continue;
        }
        defaultGroundList.push_back(chunk.root);
        // Where the template stands now, so resetGame can undo what recycle moved.
        defaultGroundPosList.push_back(source->position());
        grounds.push_back(chunk.root);
        world().Instantiate(*source, {chunkOffset.x, chunkOffset.y, FirstPos},
                            pb::Quat::Identity());
        FirstPos += chunkSpacing;
    }
}

void GroundControl::recycle() {
    if (grounds.empty()) {
        return;
    }
    pb::SceneObject* first = grounds.front().get();
    pb::SceneObject* last = grounds.back().get();
    std::rotate(grounds.begin(), grounds.begin() + 1, grounds.end());
    if (first == nullptr || last == nullptr) {
        return;
    }
    first->SetRotation(last->rotation());
    if (next == Route::Unknown) {
        next = Route::Straight;
    }
    if (next == Route::Straight) {
        // Along first's own forward axis, by last's length (its local z scale).
        first->SetPosition(last->position());
        first->SetPosition(first->position() + first->forward() * last->localScale().z);
        next = Route::Unknown;
    }
}

void GroundControl::resetGame() {
    const std::size_t n = std::min(defaultGroundList.size(), defaultGroundPosList.size());
    for (std::size_t i = 0; i < n; ++i) {
        if (pb::SceneObject* chunk = defaultGroundList[i].get()) {
            chunk->SetPosition(defaultGroundPosList[i]);
            chunk->SetRotation(pb::Quat::Identity());
        }
    }
    // FirstPos is kept: the new copies continue the road beyond the old ones.
    Begin();
}

void GroundControl::Validate(std::vector<std::string>& problems) const {
    if (!(chunkSpacing > 0)) {
        problems.push_back(
            "chunkSpacing must be above 0, or the chunks of a level lie on one another");
    }
}

void GroundControl::Declare(pb::Declaration<GroundControl>& d) {
    d.Field("chunkOffset", &GroundControl::chunkOffset, "x and y of every chunk copy")
        .Field("chunkSpacing", &GroundControl::chunkSpacing,
               "units from one chunk copy to the next along +z")
        .Op("recycle", &GroundControl::recycle)
        .Op("resetGame", &GroundControl::resetGame);
}

}  // namespace pullback
