/*
 * Turns a finger gesture into a shot of the car, then watches the car's speed. FingerDown holds
 * the body still and notes where the drag starts; FingerMove sends vertical moves through
 * Calculate to PullStep or PushStep, which slide the car and build or drain ForcePower; FingerUp
 * spends that force in Launch. LaunchReset then arms the roll-back, which PhysicsTick carries out
 * once the car is slow. The gesture and the physics step meet in ForceBackward and movingBack, so
 * a change to either flag has to be followed through both. Begin must have found rb before a
 * release can launch anything.
 */
#include "car/PlayerCar.h"

#include <cmath>
#include <string>

#include "audio/Sfx.h"
#include "boot/GameManager.h"
#include "boot/SavedKeys.h"
#include "boot/Sounds.h"
#include "boot/Tutorial.h"
#include "car/CarSteps.h"
#include "car/LockSets.h"
#include "car/Scaling.h"
#include "platform/content/Declaration.h"
#include "platform/core/World.h"
#include "platform/input/InputState.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/store/ProgressStore.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "screens/UI_Handler.h"
#include "screens/Widgets.h"
#include "world/PerfectShot.h"

namespace pullback {

namespace {

// The drive's constants, per second of frame time (pull) or physics time (roll-back).
constexpr float kPressForce = 500;
constexpr float kLaunchResetForce = 200;
constexpr float kCancelBelow = 200;
constexpr float kBoostForce = 13000;
constexpr float kPullForcePerSecond = 12000;
constexpr float kPushForcePerSecond = 15000;
constexpr float kSlidePerSecond = 10;
constexpr float kPullBack = 8;        // units between the press position and the end of the pull
constexpr float kRecountPixels = 50;  // pull needed after a roll-back before it counts
constexpr float kRollBackBelow = 28;  // speed under which a launched car rolls back
constexpr float kRollBackSpeed = 20;

using widgets::Show;

void Play(const pb::Ref<pb::ParticleEffect>& effect) {
    if (pb::ParticleEffect* e = effect.get()) {
        e->Play();
    }
}

void Stop(const pb::Ref<pb::ParticleEffect>& effect) {
    if (pb::ParticleEffect* e = effect.get()) {
        e->Stop();
    }
}

}  // namespace

void PlayerCar::Activate() {
    if (!instance) {
        instance = this;
    }
}

void PlayerCar::Begin() {
    rb = object().Get<pb::PhysicsBody>();
    // A boost release asks for Pull as well as Boost_Active, so the first one does not depend on a
    // drag step having run.
    Pull = true;
    const int item = world().store().GetInt(keys::Item);
    // Shows one body and hides none, so the content has to leave the others off. With three
    // bodies, Items 0 to 2 pass; 3 or -1 logs an error and shows nothing, and an empty list stays
    // silent.
    if (item >= 0 && static_cast<std::size_t>(item) < CARS.size()) {
        Show(CARS[static_cast<std::size_t>(item)], true);
    } else if (!CARS.empty()) {
        // The shop keeps Item valid; a store edited by hand may not.
        world().log().Error("PlayerCar: no car body for saved Item " + std::to_string(item));
    }
    KeyCollect = 0;
    if (UI_Handler* ui = UI_Handler::instance.get()) {
        widgets::SetNumber(ui->keytext, world().store().GetInt(keys::Key));
    }
    sfx::Stop(sounds::Boost);
    sfx::Stop(sounds::CarSlowDown);
    sfx::Stop(sounds::CarSlowBack);
    sfx::Stop(sounds::CarRun);
}

void PlayerCar::ShowBrakeLights(bool shown) const {
    if (GameManager* gm = GameManager::instance.get()) {
        for (const auto& light : gm->lights) {
            if (pb::SpriteRenderer* sprite = light.get()) {
                sprite->SetEnabled(shown);
            }
        }
    }
}

// Ends the run for a car pressed in a red zone. The stop and the panels happen once, guarded by
// checkOver, while the camera, sounds, explosion and switch-off run on each call. The height lock
// leaves rotation free, so the car can tumble without sinking.
void PlayerCar::RedAreaFail() {
    carsteps::SwitchCamera(world(), false);
    pb::PhysicsBody* body = rb.get();
    if (body != nullptr) {
        ApplyLocks(*body, locks::Height);
    }
    if (!GameManager::checkOver) {
        GameManager::checkOver = true;
        if (body != nullptr) {
            body->velocity = {};
        }
        if (UI_Handler* ui = UI_Handler::instance.get()) {
            Show(ui->failPanel, true);
            Show(ui->gamePanel, false);
        }
    }
    sfx::Stop(sounds::CarRun);
    sfx::Stop(sounds::CarSlowDown);
    Play(Explosion);
    StartSequence("OffPhysics", OffPhysics());
}

void PlayerCar::FingerDown() {
    currentFinalPos = 0;
    if (!InAir) {
        // The press is not cut short here: the steps below still run, and OffPhysics switches the
        // car off a moment later.
        if (OnRedArea) {
            RedAreaFail();
        }
        Show(GragLine, true);
        if (pb::PhysicsBody* body = rb.get()) {
            // Held: the press takes effect before the next physics step.
            body->useGravity = false;
            body->isKinematic = true;
            body->velocity = {};
        }
        // Ends a roll-back already under way. A launched car pressed while still running has
        // movingBack false and keeps ForceBackward; its speed is now 0, so PhysicsTick starts to
        // roll it back under the finger.
        if (movingBack) {
            ForceBackward = false;
        }
        initialPos = world().input().pointer();
        if (pb::SceneObject* player = Player.get()) {
            start_dragPos = player->position();
        }
        // Only z differs: pressed at z 5, the pull ends at z -3.
        end_dragPos = {start_dragPos.x, start_dragPos.y, start_dragPos.z - kPullBack};
        ForcePower = kPressForce;
        hurdleCrack = false;
        Stop(spaceparticle);
        for (std::size_t i = 0; i < tyreparticle.size() && i < 2; ++i) {
            Play(tyreparticle[i]);
        }
        sfx::Stop(sounds::CarRun);
        sfx::Stop(sounds::CarSlowDown);
        sfx::Stop(sounds::CarSlowBack);
    }
    // Also in the air: the lights are the only answer to a press there.
    ShowBrakeLights(true);
}

void PlayerCar::FingerMove() {
    if (InAir) {
        return;
    }
    const pb::Vec2 p = world().input().pointer();
    const pb::Vec3 pointer{p.x, p.y, 0};
    // Force changes only on moves with a vertical part, so a finger held still adds nothing.
    // lastPos is kept between gestures, so the first delta of a gesture is measured from the last
    // move handled before it.
    delta = pointer - lastPos;
    if (delta.y != 0) {
        if (GameManager::Live()) {
            Calculate(pointer);
        }
    } else {
        sfx::Stop(sounds::CarDrag);
    }
    lastPos = pointer;
}

// Press at y 400, then move to 398, 380 and 385. The first move re-anchors at 398 and counts as a
// push, as anchor and pointer are then level; 380 lies below the anchor and pulls; 385 is above
// 380, so it re-anchors and pushes.
void PlayerCar::Calculate(pb::Vec3 finalPos) {
    // Measured from the anchor as it was before this move.
    const float dx = initialPos.x - finalPos.x;
    const float dy = initialPos.y - finalPos.y;
    // Any move that is not downwards re-anchors, so only a pointer that keeps
    // going down pulls; the first move of a gesture always re-anchors (0 after a press).
    if (finalPos.y >= currentFinalPos) {
        initialPos = world().input().pointer();
    }
    currentFinalPos = finalPos.y;
    if (dx == 0 && dy == 0) {
        return;
    }
    // Mainly sideways moves change no force, but the anchor and currentFinalPos above have already
    // taken them in.
    if (std::abs(dx) > std::abs(dy)) {
        return;
    }
    if (initialPos.y > finalPos.y) {
        PullStep(finalPos);
    } else {
        PushStep();
    }
}

void PlayerCar::PullStep(pb::Vec3 finalPos) {
    if (Scaling* line = Scaling::instance.get()) {
        line->ChangeSize(true);
    }
    if (movingBack) {
        // Measured from the anchor, which any upward move resets, so the 50 pixels must come in
        // one downward run: from 400, 360 is not enough and 350 is.
        if (initialPos.y - finalPos.y < kRecountPixels) {
            return;
        }
        movingBack = false;
    }
    Pull = true;
    const auto dt = static_cast<float>(world().deltaTime());
    // The step is 10 units per second: at 1/60 s per move the full 8 units take 48 moves.
    // MoveTowards stops at the end point rather than passing it.
    if (pb::SceneObject* player = Player.get()) {
        player->SetPosition(
            pb::MoveTowards(object().position(), end_dragPos, kSlidePerSecond * dt));
    }
    // Tested before the addition: the force may end one increment above the maximum.
    if (ForcePower <= MaxForcePower) {
        ForcePower += kPullForcePerSecond * dt;
        sfx::Play(sounds::CarDrag);
    }
    if (Boost_Active && InTutorial(world().store())) {
        if (UI_Handler* ui = UI_Handler::instance.get()) {
            Show(ui->tutorialstoptext, false);
        }
    }
}

void PlayerCar::PushStep() {
    if (Scaling* line = Scaling::instance.get()) {
        line->ChangeSize(false);
    }
    const auto dt = static_cast<float>(world().deltaTime());
    if (pb::SceneObject* player = Player.get()) {
        player->SetPosition(
            pb::MoveTowards(object().position(), start_dragPos, kSlidePerSecond * dt));
    }
    // The test comes before the subtraction: at 1/60 s per move, 500 falls to 250 and then to 0,
    // and the third push cancels the shot.
    if (ForcePower >= kCancelBelow) {
        ForcePower -= kPushForcePerSecond * dt;
        sfx::Play(sounds::CarDrag);
        return;
    }
    // Pushed back past the minimum: the shot is off until a new pull of 50 pixels.
    hurdleCrack = false;
    ForceBackward = false;
    movingBack = true;
    Boost_Active = false;
    Pull = false;
    if (pb::SceneObject* ring = world().Find("PerfectShot")) {
        if (PerfectShot* shot = ring->Get<PerfectShot>()) {
            Show(shot->CircleParticle, false);
        }
    }
}

// Undoes the hold of FingerDown before pushing, since a kinematic body does not answer to forces.
// The force acts only in the next physics step, which PhysicsTick allows for through pendingForce.
void PlayerCar::Launch(float force) {
    if (pb::PhysicsBody* body = rb.get()) {
        body->useGravity = true;
        body->isKinematic = false;
        body->AddForce(object().forward() * force);
    }
}

// Call it after Launch, not before, because it overwrites ForcePower. ForceBackward arms the
// roll-back in PhysicsTick; the other flags are cleared for the next gesture.
void PlayerCar::LaunchReset() {
    ForcePower = kLaunchResetForce;
    ForceBackward = true;
    movingBack = false;
    Boost_Active = false;
    Pull = false;
}

void PlayerCar::FingerUp() {
    if (InAir) {
        return;
    }
    ShowBrakeLights(false);
    Show(GragLine, false);
    if (!GameManager::Live()) {
        return;
    }
    // Launch pushes along forward() and PhysicsTick reads the speed from velocity.z, so the car is
    // squared with the road axis first.
    object().SetEulerAngles({0, 0, 0});
    if (movingBack) {
        // A cancelled shot, or a press during the roll-back that never pulled 50 pixels.
        ForceBackward = false;
        // No Launch here, so the body stays kinematic and without gravity, as the press left it,
        // until a later release launches it.
        movingBack = false;
    } else if (Boost_Active && Pull) {
        if (first) {
            // The boost ignores the pulled force.
            Launch(kBoostForce);
            first = false;
        }
        InAir = true;
        LaunchReset();
        Play(spaceparticle);
        for (std::size_t i = 0; i < boostparticle.size() && i < 2; ++i) {
            Show(boostparticle[i], true);
        }
        if (InTutorial(world().store())) {
            if (UI_Handler* ui = UI_Handler::instance.get()) {
                Show(ui->tutorialstoptext, false);
                Show(ui->perfecttext, false);
            }
        }
        sfx::Play(sounds::Boost);
        sfx::Stop(sounds::CarDrag);
    } else {
        // A tap without a move launches with the 500 of the press. At 1/60 s per move, one push
        // step and ten pulls give 500 - 250 + 2000 = 2250, if MaxForcePower allows it.
        Launch(ForcePower);
        LaunchReset();
        sfx::Stop(sounds::CarDrag);
    }
    for (std::size_t i = 0; i < tyreparticle.size() && i < 2; ++i) {
        Stop(tyreparticle[i]);
    }
}

void PlayerCar::PhysicsTick() {
    pb::PhysicsBody* body = rb.get();
    if (body == nullptr) {
        return;
    }
    const float speed = body->velocity.z;
    // In the step right after a release the launch force has not acted yet:
    // the car still stands, and testing its speed now would roll back every shot.
    const bool launchPending = body->pendingForce() != pb::Vec3{};
    // LaunchReset sets ForceBackward, so a launch comes first. After it, a car at speed 27 rolls
    // back and one at 29 still coasts.
    if (ForceBackward && GameManager::Live() && speed < kRollBackBelow && !launchPending) {
        // Moved, not pushed: the roll-back also runs while the car is held (kinematic).
        const auto h = static_cast<float>(world().deltaTime());
        // Solids behind it still hold it: the stop at the end of the start apron.
        pb::Vec3 back = object().forward() * -(kRollBackSpeed * h);
        if (const pb::BoxCollider* box = object().Get<pb::BoxCollider>()) {
            // At a step of 0.02 s the wanted move is 0.4 units back; ClearMove returns what the
            // solids behind the car leave of it.
            back = world().physics().ClearMove(*box, back);
        }
        object().SetPosition(object().position() + back);
        movingBack = true;
        sfx::Play(sounds::CarSlowBack);
        sfx::Stop(sounds::CarSlowDown);
    }
    // The bands leave gaps (70..71, 30..35): there the engine sound stays as it is.
    if (speed > 71) {
        sfx::Play(sounds::CarRun);
        sfx::Stop(sounds::CarSlowDown);
    }
    if (speed > 35 && speed < 70) {
        sfx::Stop(sounds::CarRun);
        sfx::Play(sounds::CarSlowDown);
    }
    // Silences a slow car that has no roll-back to come. With ForceBackward set, the roll-back
    // above changes the sounds once the speed is under 28.
    if (speed < 30 && !ForceBackward) {
        sfx::Stop(sounds::CarRun);
        sfx::Stop(sounds::CarSlowDown);
    }
}

pb::Sequence PlayerCar::OffPhysics() {
    // One frame late, so the rest of this step's rules still see the car.
    co_await pb::Wait{0.0001};
    object().SetActive(false);
    // rb is looked up after the wait, so a body gone by then is skipped. The car ends up held the
    // way FingerDown holds it.
    if (pb::PhysicsBody* body = rb.get()) {
        body->isKinematic = true;
        body->useGravity = false;
    }
}

// Members the code sets at run time are declared beside those the content fills; their texts open
// with "run time:" or "flag:" to tell them apart.
void PlayerCar::Declare(pb::Declaration<PlayerCar>& d) {
    d.Field("Player", &PlayerCar::Player, "the object the pull moves: the car or its carrier")
        .Field("CARS", &PlayerCar::CARS, "car bodies; the one at saved Item is shown")
        .Field("MaxForcePower", &PlayerCar::MaxForcePower, "force above which a pull adds none")
        .Field("reviveLane", &PlayerCar::reviveLane,
               "x and y of the lane a revived car goes back to")
        .Field("spaceparticle", &PlayerCar::spaceparticle, "boost trail effect")
        .Field("tyreparticle", &PlayerCar::tyreparticle, "two tyre smoke effects")
        .Field("boostparticle", &PlayerCar::boostparticle, "two boost flame objects")
        .Field("tyreHitEffect", &PlayerCar::tyreHitEffect, "landing effect object")
        .Field("GragLine", &PlayerCar::GragLine, "drag line, shown while a finger is down")
        .Field("Explosion", &PlayerCar::Explosion, "crash effect")
        .Field("HITparticle", &PlayerCar::HITparticle, "barrier hit effect")
        .Field("MudParticle", &PlayerCar::MudParticle, "mud spray on oily road")
        .Field("breakpoint", &PlayerCar::breakpoint, "where debris of broken props appears")
        .Field("wooden", &PlayerCar::wooden, "debris template of a wooden prop")
        .Field("breakred", &PlayerCar::breakred, "debris template of a red barrier")
        .Field("breakblue", &PlayerCar::breakblue, "debris template of a blue barrier")
        .Field("chestboxObj", &PlayerCar::chestboxObj,
               "level chest template, dropped at the finish")
        .Field("rb", &PlayerCar::rb, "run time: the car's own body, found at Begin")
        .Field("carpoint", &PlayerCar::carpoint,
               "run time: \"PlayerWinPoint\", found at the finish")
        .Field("ChestPoint", &PlayerCar::ChestPoint,
               "run time: \"ChestPoint\", found at the finish")
        .Field("lasthitObj", &PlayerCar::lasthitObj, "run time: the hazard that ended the run")
        .Field("coinCounter", &PlayerCar::coinCounter, "run time: coins picked up in this run")
        .Field("ForcePower", &PlayerCar::ForcePower, "run time: the force the gesture builds")
        .Field("lastPos", &PlayerCar::lastPos, "run time: pointer at the previous move (z 0)")
        .Field("delta", &PlayerCar::delta, "run time: pointer movement since the previous move")
        .Field("Pull", &PlayerCar::Pull, "flag: a pull is on, or no launch yet")
        .Field("movingBack", &PlayerCar::movingBack, "flag: rolling back, or shot cancelled")
        .Field("ForceBackward", &PlayerCar::ForceBackward, "flag: launched; rolls back once slow")
        .Field("Boost_Active", &PlayerCar::Boost_Active, "flag: the next release is a boost")
        .Field("first", &PlayerCar::first, "flag: the boost launch adds its force")
        .Field("hurdleCrack", &PlayerCar::hurdleCrack, "flag: barriers break without slowing")
        .Field("InAir", &PlayerCar::InAir, "flag: flying; touches are ignored")
        .Field("OnRedArea", &PlayerCar::OnRedArea, "flag: standing in a red zone")
        .Field("hitemptyspace", &PlayerCar::hitemptyspace, "flag: fell into a gap this scene")
        .Field("once", &PlayerCar::once, "flag: the finish has been handled")
        .Field("textonce", &PlayerCar::textonce, "flag: a praise banner has been shown")
        .Op("FingerDown", &PlayerCar::FingerDown)
        .Op("FingerMove", &PlayerCar::FingerMove)
        .Op("FingerUp", &PlayerCar::FingerUp)
        .Op("FingerStop", &PlayerCar::FingerStop)
        .Op("ResetPlayerPos", &PlayerCar::ResetPlayerPos)
        .Op("ReviveMiss", &PlayerCar::ReviveMiss)
        .Op("resetcar", &PlayerCar::resetcar)
        .Slot(&PlayerCar::instance);
}

}  // namespace pullback
