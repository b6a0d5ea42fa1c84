#pragma once
// Knows which level is played and what it is made of; places the coin and
// star rows and the key 0.5 s after the scene starts.

#include <vector>

#include "platform/core/Behaviour.h"
#include "world/Level.h"

namespace pullback {

class LevelManager : public pb::Behaviour {
  public:
    static inline pb::Ref<LevelManager> Instance;

    bool LoadLevel = false;  // debug override: force "level" to LevelNumber
    int LevelNumber = 1;
    std::vector<Level> levels;
    pb::Prefab CoinRow;
    pb::Prefab StarRow;
    pb::Prefab Key;
    std::vector<pb::Ref<pb::SceneObject>> CoinPoints;
    std::vector<pb::Ref<pb::SceneObject>> StarPoints;
    int Currentlevel = 0;  // catalogue index: saved "level" - 1

    // The level being played, from 1: the saved "level", or the nearest level of the
    // catalogue when a save holds one outside it.
    static int PlayedLevel(const pb::World& world);

    void Init() override;
    void Activate() override;
    void Begin() override;
    static void Declare(pb::Declaration<LevelManager>& d);

  private:
    // At the scene's load: room for every marker of the level's rows.
    void ReserveMarkers();
    pb::Sequence Spawn_Coin_Star();
};

}  // namespace pullback
