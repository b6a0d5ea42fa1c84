// What the car does when it meets a tagged or named zone: hazards end the
// run, props and barriers break, movement zones switch the body's locks,
// pickups count for the run, the finish banks the run.

#include <string>
#include <vector>

#include "audio/Sfx.h"
#include "boot/GameManager.h"
#include "boot/SavedKeys.h"
#include "boot/SavedNumbers.h"
#include "boot/Sounds.h"
#include "boot/Tags.h"
#include "boot/Tutorial.h"
#include "car/CarSteps.h"
#include "car/LockSets.h"
#include "car/PlayerCar.h"
#include "platform/core/World.h"
#include "platform/store/ProgressStore.h"
#include "screens/UI_Handler.h"
#include "screens/Widgets.h"
#include "world/LevelManager.h"
#include "world/ObjectRotate.h"

namespace pullback {

namespace {

using carsteps::SwitchCamera;
using widgets::SetNumber;
using widgets::Show;

// A revived car starts on its lane, this far before the crash.
constexpr float kReviveBack = 30;
// Under the roll-back speed, so a car slowed by a barrier rolls back.
constexpr pb::Vec3 kAfterBarrier{0, 0, 8};
constexpr pb::Vec3 kAfterUpDown{0, 0, 5};
constexpr pb::Vec3 kFinishCameraOffset{0, 10, -26};
constexpr float kOilyDrag = 2.5f;
constexpr float kRoadDrag = 0.2f;
constexpr float kMudFromSpeed = 10;
// Leaving the oil slowly keeps the spray going; it runs out by itself.
constexpr float kMudStopAbove = 20;
constexpr int kChestRoomKeys = 3;

// The tutorial's hint triggers: each renames its object so that it fires once,
// even when the rolling-back car passes it again.
struct TutorialTrigger {
    const char* name;
    pb::Ref<pb::SceneObject> UI_Handler::*prompt;
    bool shown;
    const char* renamed;
};

constexpr TutorialTrigger kTutorialTriggers[] = {
    {"TouchTextActive", &UI_Handler::tutorialtouchtext, true, "TutorialText"},
    {"TutorialTextActive", &UI_Handler::tutorialtext, true, "TutorialText1"},
    {"TutorialTextDeactive", &UI_Handler::tutorialtext, false, "TutorialText2"},
    {"TutorialTextPerfectActive", &UI_Handler::tutorialstoptext, true, "TutorialText3"},
    {"TutorialTextPerfectDeactive", &UI_Handler::tutorialstoptext, false, "TutorialText4"},
};

bool IsAmbientSound(const std::string& tag) {
    return tag == tags::TrafficSound || tag == tags::TrainSound || tag == tags::GateSound;
}

void EngineStop() {
    sfx::Stop(sounds::CarRun);
    sfx::Stop(sounds::CarSlowDown);
    sfx::Stop(sounds::Boost);
}

void RevivePosition(const PlayerCar& car) {
    if (GameManager* gm = GameManager::instance.get()) {
        gm->resetPos = {car.reviveLane.x, car.reviveLane.y,
                        car.object().position().z - kReviveBack};
    }
}

// The tutorial level has no revive: it fails at once.
void PanelChoice(const pb::World& world) {
    UI_Handler* ui = UI_Handler::instance.get();
    if (ui == nullptr) {
        return;
    }
    if (!InTutorial(world.store())) {
        Show(ui->revivepanel, true);
    } else {
        Show(ui->failPanel, true);
        Show(ui->gamePanel, false);
    }
}

void ShowRevivePanel() {
    if (UI_Handler* ui = UI_Handler::instance.get()) {
        Show(ui->revivepanel, true);
    }
}

void CrashEnd(PlayerCar& car) {
    if (pb::ParticleEffect* fx = car.Explosion.get()) {
        fx->Play();
    }
    car.StartSequence("OffPhysics", car.OffPhysics());
}

void SetTrigger(pb::SceneObject& object, bool trigger) {
    if (pb::BoxCollider* box = object.Get<pb::BoxCollider>()) {
        box->SetTrigger(trigger);
    }
}

// The car sinks through the road until a revive restores the ground.
void GroundToTrigger(const pb::World& world) { carsteps::SetGroundTrigger(world, true); }

// Hurdles, punches and the "MoveUp" obstacle: the hazard turns solid so the
// car stops against it; the revive makes it a trigger again.
void SolidCrash(PlayerCar& car, pb::SceneObject& hazard, const char* sound, bool moveUp) {
    SwitchCamera(car.world(), false);
    SetTrigger(hazard, false);
    car.lasthitObj = &hazard;
    pb::PhysicsBody* body = car.rb.get();
    if (body != nullptr) {
        ApplyLocks(*body, locks::Height);
    }
    // A second hazard before the car is taken out keeps the first revive.
    if (!GameManager::checkOver) {
        RevivePosition(car);
        GameManager::checkOver = true;
        if (body != nullptr) {
            body->velocity = {};
        }
        if (moveUp) {
            ShowRevivePanel();
        }
        PanelChoice(car.world());
        if (moveUp && !hazard.children().empty()) {
            hazard.children().front()->SetActive(true);
        }
    }
    sfx::Play(sound);
    EngineStop();
    CrashEnd(car);
}

// The "UpDown" obstacle throws the car off the road: the ground lets it drop.
void ThrownCrash(PlayerCar& car, pb::SceneObject& hazard) {
    SwitchCamera(car.world(), false);
    GroundToTrigger(car.world());
    car.lasthitObj = &hazard;
    pb::PhysicsBody* body = car.rb.get();
    if (!GameManager::checkOver) {
        RevivePosition(car);
        GameManager::checkOver = true;
        if (body != nullptr) {
            body->velocity = kAfterUpDown;
        }
        PanelChoice(car.world());
    }
    if (body != nullptr) {
        ApplyLocks(*body, locks::None);
    }
    sfx::Play(sounds::PunchHit);
    EngineStop();
    CrashEnd(car);
}

// The car keeps its speed and locks and drops through the ground.
void FallIntoGap(PlayerCar& car, pb::SceneObject& gap) {
    SwitchCamera(car.world(), false);
    if (!GameManager::checkOver) {
        car.hitemptyspace = true;
        GameManager::checkOver = true;
        GroundToTrigger(car.world());
        car.lasthitObj = &gap;
        ShowRevivePanel();
        PanelChoice(car.world());
        RevivePosition(car);
    }
    EngineStop();
    CrashEnd(car);
}

void BreakProp(PlayerCar& car, pb::SceneObject& prop, const pb::Prefab& debris,
               pb::ParticleEffect* hitEffect, const char* sound) {
    pb::World& world = car.world();
    const pb::SceneObject* at = car.breakpoint.get();
    if (debris && at != nullptr) {
        world.Instantiate(*debris.root, at->position(), at->rotation());
    }
    if (hitEffect != nullptr) {
        hitEffect->Play();
    }
    // A perfect shot ploughs through at full speed.
    if (!car.hurdleCrack) {
        if (pb::PhysicsBody* body = car.rb.get()) {
            body->velocity = kAfterBarrier;
        }
    }
    world.Destroy(prop);
    sfx::Play(sound);
}

void CameraOffWithEffects(const pb::World& world) {
    SwitchCamera(world, false);
    world.ForEachWithTag(tags::Effects, [](pb::SceneObject& object) {
        if (pb::ParticleEffect* fx = object.Get<pb::ParticleEffect>()) {
            fx->Play();
        }
    });
}

void Land(PlayerCar& car) {
    if (car.InAir) {
        for (std::size_t i = 0; i < car.boostparticle.size() && i < 2; ++i) {
            Show(car.boostparticle[i], false);
        }
        // A new landing shows the tyre effect for its own full second.
        car.StopSequence("TyreTraildelay");
        car.StartSequence("TyreTraildelay", car.TyreTraildelay());
        sfx::Stop(sounds::Boost);
        car.hurdleCrack = false;
        car.InAir = false;
    }
    if (pb::PhysicsBody* body = car.rb.get()) {
        ApplyLocks(*body, locks::Road);
    }
}

void TutorialTriggers(pb::SceneObject& trigger) {
    for (const TutorialTrigger& t : kTutorialTriggers) {
        if (trigger.name() != t.name) {
            continue;
        }
        if (UI_Handler* ui = UI_Handler::instance.get()) {
            Show(ui->*t.prompt, t.shown);
        }
        trigger.SetName(t.renamed);
    }
}

// The pickup is part of a row template whose root carries the sparkle.
void Collect(pb::SceneObject& pickup, const char* sound) {
    if (pb::SceneObject* row = pickup.parent()) {
        if (pb::ParticleEffect* fx = row->Get<pb::ParticleEffect>()) {
            fx->Play();
        }
    }
    pickup.world().Destroy(pickup);
    sfx::PlayComplete(sound);
}

void CollectCoin(PlayerCar& car, pb::SceneObject& coin) {
    car.coinCounter += 1;
    if (UI_Handler* ui = UI_Handler::instance.get()) {
        SetNumber(ui->cointext,
                  saved::Saturated(car.world().store().GetInt(keys::Coin), car.coinCounter));
    }
    Collect(coin, sounds::Coin);
}

// Stars are saved at once, unlike the run's coins and keys.
void CollectStar(PlayerCar& car, pb::SceneObject& star) {
    pb::ProgressStore& store = car.world().store();
    const int stars = saved::Add(store, keys::Star, 1);
    if (UI_Handler* ui = UI_Handler::instance.get()) {
        SetNumber(ui->startext, stars);
    }
    Collect(star, sounds::Star);
}

void CollectKey(PlayerCar& car, pb::SceneObject& key) {
    PlayerCar::KeyCollect += 1;
    if (UI_Handler* ui = UI_Handler::instance.get()) {
        SetNumber(ui->keytext,
                  saved::Saturated(car.world().store().GetInt(keys::Key), PlayerCar::KeyCollect));
    }
    Collect(key, sounds::Star);
}

void Praise(PlayerCar& car) {
    GameManager* gm = GameManager::instance.get();
    if (car.textonce || gm == nullptr) {
        return;
    }
    car.textonce = true;
    if (gm->goodjobtext.empty()) {
        car.world().log().Error("PlayerCar: \"GoodJobText\" reached but the scene has no banners");
        return;
    }
    const int i = car.world().random().Range(0, static_cast<int>(gm->goodjobtext.size()));
    Show(gm->goodjobtext[static_cast<std::size_t>(i)], true);
}

// Without a level manager the catalogue is empty and the finish banks
// nothing, as on the last level.
int LevelCount() {
    const LevelManager* levels = LevelManager::Instance.get();
    return levels != nullptr ? static_cast<int>(levels->levels.size()) : 0;
}

void Bank(PlayerCar& car, pb::ProgressStore& store, int level) {
    UI_Handler* ui = UI_Handler::instance.get();
    const int coins = saved::Add(store, keys::Coin, car.coinCounter);
    if (ui != nullptr) {
        SetNumber(ui->cointext, coins);
    }
    const int keysHeld = saved::Add(store, keys::Key, PlayerCar::KeyCollect);
    if (ui != nullptr) {
        SetNumber(ui->keytext, keysHeld);
    }
    if (keysHeld >= kChestRoomKeys) {
        car.StartSequence("ActiveChestPanel", car.ActiveChestPanel());
    } else {
        // The wheel comes with every second finish that does not open the chest room.
        const int spins = saved::Add(store, keys::Spin, 1);
        if (spins % 2 == 0) {
            car.StartSequence("ActiveSpinPanel", car.ActiveSpinPanel());
            store.SetInt(keys::Spin, 0);
        }
    }
    store.SetInt(keys::Level, level + 1);
}

pb::SceneObject* FindFinishPoint(const pb::World& world, const char* name) {
    pb::SceneObject* point = world.Find(name);
    if (point == nullptr) {
        world.log().Error(std::string("PlayerCar: the finish needs an object named \"") + name +
                          "\"");
    }
    return point;
}

void Park(PlayerCar& car) {
    pb::World& world = car.world();
    if (CameraFollow* follow = SwitchCamera(world, true)) {
        follow->offset = kFinishCameraOffset;
    }
    car.once = true;
    if (pb::PhysicsBody* body = car.rb.get()) {
        body->velocity = {};
        body->isKinematic = true;
        body->useGravity = false;
    }
    car.carpoint = FindFinishPoint(world, "PlayerWinPoint");
    if (const pb::SceneObject* winPoint = car.carpoint.get()) {
        car.object().SetPosition(winPoint->position());
    }
    world.settings().bendPivot = car.carpoint;
    if (ObjectRotate* turntable = car.object().Get<ObjectRotate>()) {
        turntable->SetEnabled(true);
    }
    car.ChestPoint = FindFinishPoint(world, "ChestPoint");
    const pb::SceneObject* chestPoint = car.ChestPoint.get();
    if (chestPoint != nullptr && car.chestboxObj) {
        world.Instantiate(*car.chestboxObj.root, chestPoint->position(), pb::Quat::Identity());
    }
}

void Finish(PlayerCar& car) {
    GameManager::checkComplete = true;
    if (UI_Handler* ui = UI_Handler::instance.get()) {
        Show(ui->gamePanel, false);
    }
    if (!car.once) {
        pb::ProgressStore& store = car.world().store();
        if (store.GetInt(keys::Tutorial) == 1) {
            const int level = LevelManager::PlayedLevel(car.world());
            if (level < LevelCount()) {
                Bank(car, store, level);
            } else {
                store.SetInt(keys::Level, store.GetInt(keys::Level));
            }
        } else {
            // The tutorial's own finish banks nothing: it only ends the tutorial.
            store.SetInt(keys::Tutorial, 1);
        }
        Park(car);
    }
    sfx::Play(sounds::Complete);
    EngineStop();
}

}  // namespace

void PlayerCar::ZoneEnter(pb::BoxCollider& other) {
    pb::SceneObject& touched = other.object();
    const std::string& tag = touched.tag();
    // Every rule is tested on its own, in this order: one object can fire a
    // name rule and a tag rule in the same entry. A destroyed object stays
    // readable until the end of the frame.
    if (InTutorial(world().store())) {
        TutorialTriggers(touched);
    }
    if (tag == tags::Hurdle) {
        SolidCrash(*this, touched, sounds::Hurdle, false);
    }
    if (tag == tags::Punch) {
        SolidCrash(*this, touched, sounds::PunchHit, false);
    }
    if (tag == tags::UpDown) {
        ThrownCrash(*this, touched);
    }
    if (tag == tags::Gap) {
        FallIntoGap(*this, touched);
    }
    if (tag == tags::Breakable) {
        BreakProp(*this, touched, wooden, nullptr, sounds::WoodenHit);
    }
    if (tag == tags::BarrierRed) {
        BreakProp(*this, touched, breakred, HITparticle.get(), sounds::BlockHit);
    }
    if (tag == tags::BarrierBlue) {
        BreakProp(*this, touched, breakblue, HITparticle.get(), sounds::BlockHit);
    }
    if (tag == tags::CamOff) {
        CameraOffWithEffects(world());
    }
    if (tag == tags::Finish) {
        Finish(*this);
    }
    if (tag == tags::Slope) {
        if (pb::PhysicsBody* body = rb.get()) {
            ApplyLocks(*body, locks::Slope);
        }
        sfx::Stop(sounds::CarRun);
        sfx::Stop(sounds::CarSlowDown);
    }
    if (tag == tags::InAir) {
        InAir = true;
    }
    if (tag == tags::CanTouch) {
        Land(*this);
    }
    if (tag == tags::Coin) {
        CollectCoin(*this, touched);
    }
    if (tag == tags::Star) {
        CollectStar(*this, touched);
    }
    if (tag == tags::Key) {
        CollectKey(*this, touched);
    }
    if (touched.name() == "MoveUp") {
        SolidCrash(*this, touched, sounds::Hurdle, true);
    }
    if (IsAmbientSound(tag)) {
        sfx::Play(tag);
    }
    if (touched.name() == "GoodJobText") {
        Praise(*this);
    }
}

void PlayerCar::ZoneStay(pb::BoxCollider& other) {
    const std::string& tag = other.object().tag();
    if (tag == tags::OilyRoad) {
        if (pb::PhysicsBody* body = rb.get()) {
            body->drag = kOilyDrag;
            pb::ParticleEffect* mud = MudParticle.get();
            if (body->velocity.z > kMudFromSpeed && mud != nullptr && !mud->isPlaying()) {
                mud->Play();
            }
        }
    }
    if (tag == tags::RedArea) {
        OnRedArea = true;
    }
}

void PlayerCar::ZoneLeave(pb::BoxCollider& other) {
    const std::string& tag = other.object().tag();
    if (tag == tags::OilyRoad) {
        if (pb::PhysicsBody* body = rb.get()) {
            body->drag = kRoadDrag;
            if (body->velocity.z > kMudStopAbove) {
                if (pb::ParticleEffect* mud = MudParticle.get()) {
                    mud->Stop();
                }
            }
        }
    }
    if (tag == tags::RedArea) {
        OnRedArea = false;
    }
    if (IsAmbientSound(tag)) {
        sfx::Stop(tag);
    }
}

pb::Sequence PlayerCar::TyreTraildelay() {
    Show(tyreHitEffect, true);
    co_await pb::Wait{1};
    Show(tyreHitEffect, false);
}

}  // namespace pullback
