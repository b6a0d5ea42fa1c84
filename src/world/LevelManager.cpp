#include "world/LevelManager.h"

#include <algorithm>
#include <string>

#include "boot/SavedKeys.h"
#include "boot/SavedNumbers.h"
#include "boot/Tags.h"
#include "platform/content/Declaration.h"
#include "platform/core/World.h"
#include "platform/store/ProgressStore.h"

namespace pullback {

void Level::Declare(pb::RecordDeclaration<Level>& d) {
    d.Field("levelChunks", &Level::levelChunks, "road chunk templates, first to last");
}

void LevelManager::Init() {
    if (!Instance) {
        Instance = this;
    }
    pb::ProgressStore& store = world().store();
    if (!store.HasKey(keys::Level)) {
        store.SetInt(keys::Level, 1);
    }
    if (!store.HasKey(keys::Spin)) {
        store.SetInt(keys::Spin, 0);
    }
    if (LoadLevel) {
        store.SetInt(keys::Level, LevelNumber);
    }
}

void LevelManager::Activate() {
    const int saved = world().store().GetInt(keys::Level);
    const int played =
        levels.empty() ? saved : std::clamp(saved, 1, static_cast<int>(levels.size()));
    if (played != saved) {
        // Only reported: the store keeps what it holds.
        world().log().Error("LevelManager: saved \"level\" " + std::to_string(saved) +
                            " is not in the catalogue of " + std::to_string(levels.size()) +
                            " levels; playing level " + std::to_string(played));
    }
    Currentlevel = saved::Saturated(played, -1);
}

int LevelManager::PlayedLevel(const pb::World& world) {
    const int saved = world.store().GetInt(keys::Level);
    const LevelManager* manager = Instance.get();
    if (manager == nullptr || manager->levels.empty()) {
        return saved;
    }
    return std::clamp(saved, 1, static_cast<int>(manager->levels.size()));
}

void LevelManager::Begin() { StartSequence("Spawn_Coin_Star", Spawn_Coin_Star()); }

namespace {

// A copy of `row` at each marker, unrotated; the markers found are kept in `points`.
void PlaceRows(pb::World& world, const char* tag, const pb::Prefab& row,
               std::vector<pb::Ref<pb::SceneObject>>& points,
               std::vector<pb::SceneObject*>& found) {
    world.FindAllWithTag(tag, found);
    points.clear();
    for (pb::SceneObject* marker : found) {
        points.emplace_back(marker);
    }
    const pb::SceneObject* source = row.root.get();
    if (source == nullptr) {
        return;
    }
    for (pb::SceneObject* marker : found) {
        world.Instantiate(*source, marker->position(), pb::Quat::Identity());
    }
}

}  // namespace

pb::Sequence LevelManager::Spawn_Coin_Star() {
    // By now the road (and the markers its chunks carry) has been laid.
    co_await pb::Wait{0.5};
    std::vector<pb::SceneObject*> found;
    PlaceRows(world(), tags::CoinPoint, CoinRow, CoinPoints, found);
    PlaceRows(world(), tags::StarPoint, StarRow, StarPoints, found);
    pb::SceneObject* keyPoint = world().FindWithTag(tags::Key);
    if (keyPoint != nullptr && Key) {
        world().Instantiate(*Key.root, keyPoint->position(), keyPoint->rotation());
    }
}

void LevelManager::Declare(pb::Declaration<LevelManager>& d) {
    d.Field("LoadLevel", &LevelManager::LoadLevel, "debug: force \"level\" to LevelNumber")
        .Field("LevelNumber", &LevelManager::LevelNumber, "debug: the level forced, from 1")
        .Field("levels", &LevelManager::levels, "the level catalogue; entry k is level k + 1")
        .Field("CoinRow", &LevelManager::CoinRow, "template placed at each \"CoinPoint\"")
        .Field("StarRow", &LevelManager::StarRow, "template placed at each \"StarPoint\"")
        .Field("Key", &LevelManager::Key, "template placed at the first \"Key\" marker")
        .Slot(&LevelManager::Instance);
}

}  // namespace pullback
