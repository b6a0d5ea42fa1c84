/*
 * Searches the object trees of one loaded scene and appends an error for each required thing it
 * does not find. CheckPlayable picks the rules by scene index: the boot scene needs a single
 * behaviour, the others a list of objects plus a level catalogue, which CheckLevels goes through.
 * Walk does the searching, and its callers collect their answer in captured variables. The scene
 * is only read, and errors already in the list stay.
 */
#include "boot/PlayableCheck.h"

#include <functional>

#include "boot/GameManager.h"
#include "boot/GameTypes.h"
#include "boot/Loading.h"
#include "car/PlayerCar.h"
#include "platform/core/SceneObject.h"
#include "platform/physics/BoxCollider.h"
#include "screens/UI_Handler.h"
#include "world/GroundControl.h"
#include "world/LevelManager.h"

namespace pullback {

namespace {

// Every object of the trees, parents first, in file order. `Roots` is a list
// of roots or an object's children.
template <class Roots>
void Walk(const Roots& roots, const std::function<void(const pb::SceneObject&)>& visit) {
    // Reversed, so the first root lies on top and is taken first. Entries are dereferenced
    // unchecked, so the list must hold no null.
    std::vector<const pb::SceneObject*> stack(roots.rbegin(), roots.rend());
    // Deep trees are refused by the loader; this walk needs no recursion either way.
    while (!stack.empty()) {
        const pb::SceneObject* o = stack.back();
        stack.pop_back();
        visit(*o);
        const auto& children = o->children();
        // Children go on top of the waiting siblings, last one first: for root A with children B
        // and C, then root D, the visits run A, B, C, D.
        stack.insert(stack.end(), children.rbegin(), children.rend());
    }
}

bool HoldsNamed(const pb::SceneObject& root, const std::string& name) {
    if (root.name() == name) {
        return true;
    }
    bool found = false;
    Walk(root.children(), [&](const pb::SceneObject& o) { found = found || o.name() == name; });
    return found;
}

template <class T>
bool Has(const std::vector<pb::SceneObject*>& roots) {
    bool found = false;
    Walk(roots, [&](const pb::SceneObject& o) { found = found || o.Get<T>() != nullptr; });
    return found;
}

void CheckLevels(const LevelManager& manager, const std::string& file,
                 std::vector<pb::ContentError>& errors) {
    const std::string where = manager.object().Path() + "#LevelManager/levels";
    if (manager.levels.empty()) {
        errors.push_back({file, "", where + ": the level catalogue is empty: no road to play"});
        return;
    }
    for (std::size_t i = 0; i < manager.levels.size(); ++i) {
        const Level& level = manager.levels[i];
        // The path counts from 0 and the level from 1, as the saved level does: index 1 reads "/1
        // (level 2)".
        const std::string at =
            where + "/" + std::to_string(i) + " (level " + std::to_string(i + 1) + ")";
        bool finish = false;
        for (const pb::Prefab& chunk : level.levelChunks) {
            // A chunk without a root still counts as a chunk, but can hold no finish.
            const pb::SceneObject* root = chunk.root.get();
            finish = finish || (root != nullptr && HoldsNamed(*root, "PlayerWinPoint"));
        }
        if (level.levelChunks.empty()) {
            errors.push_back({file, "", at + ": no road chunks"});
        } else if (!finish) {
            errors.push_back(
                {file, "", at + ": no chunk holds \"PlayerWinPoint\": the road has no finish"});
        }
    }
}

}  // namespace

bool CheckPlayable(int index, const std::string& file, const std::vector<pb::SceneObject*>& roots,
                   std::vector<pb::ContentError>& errors) {
    // Worked out apart from the errors: a scene with none of these behaviours returns false and
    // still gets its errors appended.
    const bool game = Has<Loading>(roots) || Has<GameManager>(roots) || Has<PlayerCar>(roots) ||
                      Has<LevelManager>(roots) || Has<UI_Handler>(roots);
    auto need = [&](bool present, const std::string& what) {
        if (!present) {
            errors.push_back({file, "", "the game needs " + what + " in this scene"});
        }
    };
    if (index == 0) {
        need(Has<Loading>(roots), "a Loading behaviour");
        return game;
    }
    const LevelManager* manager = nullptr;
    bool car = false, camera = false, ground = false;
    Walk(roots, [&](const pb::SceneObject& o) {
        if (manager == nullptr) {
            manager = o.Get<LevelManager>();
        }
        // Tag and behaviour must sit on the same object; a tagged parent with the PlayerCar on a
        // child does not count.
        car = car || (o.tag() == "Car" && o.Get<PlayerCar>() != nullptr);
        camera = camera || o.tag() == "MainCamera";
        ground = ground || (o.name() == "WholeGroundCollider" && o.Get<pb::BoxCollider>());
    });
    need(car, "an object tagged \"Car\" with a PlayerCar");
    need(camera, "an object tagged \"MainCamera\"");
    need(ground, "an object named \"WholeGroundCollider\" with a BoxCollider");
    need(Has<GameManager>(roots), "a GameManager");
    need(Has<UI_Handler>(roots), "a UI_Handler");
    need(Has<GroundControl>(roots), "a GroundControl");
    need(manager != nullptr, "a LevelManager");
    if (manager != nullptr) {
        CheckLevels(*manager, file, errors);
    }
    return game;
}

}  // namespace pullback
