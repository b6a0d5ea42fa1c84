/*
 * Turns the saved level into a catalogue index, then furnishes the road with coins, stars and the
 * key. Init seeds the store and must come before Activate, which reads the level back, sets
 * Currentlevel and sizes the marker lists from it. Begin starts a sequence that waits before it
 * looks for markers, since they arrive with the road chunks. GroundControl reads Currentlevel
 * through Instance to lay those chunks, so both must be set before it begins.
 */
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
    // The first manager keeps the slot; a later one does not replace it while the reference still
    // holds.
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
    // Overwrites the saved progress itself, so the forced level stays in the store after the flag
    // is turned off.
    if (LoadLevel) {
        store.SetInt(keys::Level, LevelNumber);
    }
}

void LevelManager::Activate() {
    const int saved = world().store().GetInt(keys::Level);
    // An empty catalogue is passed by, because clamp needs an upper bound of at least 1. With 10
    // levels, a saved 12 plays 10 and a saved 0 plays 1.
    const int played =
        levels.empty() ? saved : std::clamp(saved, 1, static_cast<int>(levels.size()));
    if (played != saved) {
        // Only reported: the store keeps what it holds.
        world().log().Error("LevelManager: saved \"level\" " + std::to_string(saved) +
                            " is not in the catalogue of " + std::to_string(levels.size()) +
                            " levels; playing level " + std::to_string(played));
    }
    Currentlevel = saved::Saturated(played, -1);
    ReserveMarkers();
}

// Clamps as Activate does but works from the store and writes nothing. Without a manager or a
// catalogue there is no range, so the saved number comes back as it is.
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

// A copy of `row` at each marker, unrotated; the markers are kept in `points`.
void PlaceRows(pb::World& world, const char* tag, const pb::Prefab& row,
               std::vector<pb::Ref<pb::SceneObject>>& points) {
    // Clearing keeps the capacity ReserveMarkers set aside. The list is complete before the first
    // copy is made, so the walk over tagged objects never meets a new copy.
    points.clear();
    world.ForEachWithTag(tag, [&](pb::SceneObject& marker) { points.emplace_back(&marker); });
    const pb::SceneObject* source = row.root.get();
    if (source == nullptr) {
        return;
    }
    for (const auto& point : points) {
        if (const pb::SceneObject* marker = point.get()) {
            world.Instantiate(*source, marker->position(), pb::Quat::Identity());
        }
    }
}

// Counts the object itself and, by recursion, everything under it.
std::size_t CountTagged(const pb::SceneObject& object, std::string_view tag) {
    std::size_t n = object.tag() == tag ? 1 : 0;
    for (const pb::SceneObject* child : object.children()) {
        n += CountTagged(*child, tag);
    }
    return n;
}

}  // namespace

void LevelManager::ReserveMarkers() {
    // The markers come with the road's chunks: count them in the templates,
    // with room for a few placed in the scene itself.
    constexpr std::size_t kInScene = 8;
    std::size_t coins = kInScene;
    std::size_t stars = kInScene;
    // The index can lie outside the catalogue when that is empty; the lists then get only the
    // spare room.
    if (Currentlevel >= 0 && static_cast<std::size_t>(Currentlevel) < levels.size()) {
        for (const pb::Prefab& chunk : levels[static_cast<std::size_t>(Currentlevel)].levelChunks) {
            if (const pb::SceneObject* root = chunk.root.get()) {
                coins += CountTagged(*root, tags::CoinPoint);
                stars += CountTagged(*root, tags::StarPoint);
            }
        }
    }
    CoinPoints.reserve(coins);
    StarPoints.reserve(stars);
}

pb::Sequence LevelManager::Spawn_Coin_Star() {
    // By now the road (and the markers its chunks carry) has been laid.
    co_await pb::Wait{0.5};
    PlaceRows(world(), tags::CoinPoint, CoinRow, CoinPoints);
    PlaceRows(world(), tags::StarPoint, StarRow, StarPoints);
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
