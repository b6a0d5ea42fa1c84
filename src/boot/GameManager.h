#pragma once
// One per play scene: clears the run flags at the start, fills the level
// labels, picks the sky, starts the music and the banner, and relays the
// game panel's touches to the car.

#include <string>
#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"

namespace pullback {

class GameManager : public pb::Behaviour {
  public:
    static inline pb::Ref<GameManager> instance;
    // Process-wide run flags; every play scene clears them when it starts.
    static inline bool checkstart = false;
    static inline bool checkOver = false;
    static inline bool checkComplete = false;
    // The run is live: started, neither failed nor finished.
    static bool Live() { return checkstart && !checkOver && !checkComplete; }

    pb::Ref<pb::Text> Currentleveltext;
    pb::Ref<pb::Text> Nextleveltext;
    std::vector<pb::Ref<pb::SceneObject>> goodjobtext;
    std::vector<std::string> skybox_Mat;
    std::vector<pb::Ref<pb::SpriteRenderer>> lights;
    pb::Vec3 resetPos;

    void Init() override;
    void Begin() override;
    void BtnDown();
    void BtnMove();
    void BtnUp();
    void BtnMoveStop();
    static void Declare(pb::Declaration<GameManager>& d);

  private:
    bool once = false;
};

}  // namespace pullback
