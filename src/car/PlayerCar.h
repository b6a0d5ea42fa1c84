#pragma once
// The player's car: the pull-and-release drive (PlayerCar.cpp), what the car
// does on entering tagged zones (PlayerCarZones.cpp: hazards, barriers,
// movement zones, pickups, the finish) and the end of a run with the revive
// (PlayerCarRunEnd.cpp).

#include <vector>

#include "platform/core/Behaviour.h"
#include "platform/core/Prefab.h"
#include "platform/effects/ParticleEffect.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBody.h"

namespace pullback {

class PlayerCar : public pb::Behaviour {
  public:
    static inline pb::Ref<PlayerCar> instance;
    static inline int KeyCollect = 0;  // keys picked up in this run

    // Scene data.
    pb::Ref<pb::SceneObject> Player;
    std::vector<pb::Ref<pb::SceneObject>> CARS;
    float MaxForcePower = 7000;
    pb::Vec2 reviveLane;  // x and y a revived car is put back at
    pb::Ref<pb::ParticleEffect> spaceparticle;
    std::vector<pb::Ref<pb::ParticleEffect>> tyreparticle;
    std::vector<pb::Ref<pb::SceneObject>> boostparticle;
    pb::Ref<pb::SceneObject> tyreHitEffect;
    pb::Ref<pb::SceneObject> GragLine;
    pb::Ref<pb::ParticleEffect> Explosion;
    pb::Ref<pb::ParticleEffect> HITparticle;
    pb::Ref<pb::ParticleEffect> MudParticle;
    pb::Ref<pb::SceneObject> breakpoint;
    pb::Prefab wooden;
    pb::Prefab breakred;
    pb::Prefab breakblue;
    pb::Prefab chestboxObj;

    // Found or filled at run time.
    pb::Ref<pb::PhysicsBody> rb;
    pb::Ref<pb::SceneObject> carpoint;
    pb::Ref<pb::SceneObject> ChestPoint;
    pb::Ref<pb::SceneObject> lasthitObj;
    int coinCounter = 0;
    float ForcePower = 0;
    pb::Vec3 lastPos;
    pb::Vec3 delta;

    // Drive flags.
    bool Pull = false;
    bool movingBack = false;
    bool ForceBackward = false;
    bool Boost_Active = false;
    bool first = false;
    bool hurdleCrack = false;
    bool InAir = false;
    bool OnRedArea = false;
    bool hitemptyspace = false;
    bool once = false;
    bool textonce = false;

    void Activate() override;
    void Begin() override;
    void PhysicsTick() override;
    void ZoneEnter(pb::BoxCollider& other) override;
    void ZoneStay(pb::BoxCollider& other) override;
    void ZoneLeave(pb::BoxCollider& other) override;

    // Touch relays (in the order press, moves, release).
    void FingerDown();
    void FingerMove();
    void FingerUp();
    void FingerStop() {}

    // Revive panel and run end.
    void ResetPlayerPos();
    void ReviveMiss();
    void resetcar();

    // Takes a crashed car out of play on the next frame.
    pb::Sequence OffPhysics();
    pb::Sequence TyreTraildelay();
    pb::Sequence ActiveChestPanel();
    pb::Sequence ActiveSpinPanel();
    pb::Sequence ActiveCarPanel();
    // Runs on the level chest's behaviour (it stops with the chest), about this car.
    pb::Sequence ActiveComplete();

    static void Declare(pb::Declaration<PlayerCar>& d);

  private:
    void Calculate(pb::Vec3 finalPos);
    void PullStep(pb::Vec3 finalPos);
    void PushStep();
    void Launch(float force);
    void LaunchReset();
    void RedAreaFail();
    void ShowBrakeLights(bool shown) const;

    pb::Vec3 start_dragPos;
    pb::Vec3 end_dragPos;
    pb::Vec2 initialPos;
    float currentFinalPos = 0;
};

}  // namespace pullback
