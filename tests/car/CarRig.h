/*
 * Builds a play scene in code and gives tests direct access to the car's zone handlers. A test
 * makes a zone, hands its collider to the car through Enter, Stay or Leave, and reads the outcome
 * from panels, labels, locks and sound players. The constructor works in a fixed order: saved
 * values, sounds, interface, car, then the camera and the ground, because the camera needs the car
 * object. Begins have not run when it ends; StartRun does that and makes the run live.
 */
#pragma once
// A play scene cut down to what the car's zone rules and run end touch: the
// car with its body, collider and effects, the interface handler with its
// panels and labels, the game manager, the camera, the ground and a sound
// registry whose players the tests can ask.

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "audio/AudioManager.h"
#include "boot/SavedKeys.h"
#include "car/CameraFollow.h"
#include "car/LockSets.h"
#include "platform/effects/ParticleEffect.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/store/ProgressStore.h"
#include "platform/ui/Text.h"
#include "screens/UI_Handler.h"
#include "support/GameFixture.h"
#include "world/LevelManager.h"

namespace pullback::test {

// Far from the road, so only a direct call makes the car meet it.
inline constexpr pb::Vec3 kAside{500, 0, 0};
// BuildCar also takes the x and y of this point as the car's revive lane.
inline constexpr pb::Vec3 kCarStart{1.17f, -3.62f, 0};

// The full list of sounds the rig knows. A test that asks for a name outside it fails in Source,
// so a sound needed by a new rule has to be added here.
inline const char* const kRigSounds[] = {"Hurdle",      "PunchHit",     "CarRun",     "CarSlowDown",
                                         "CarSlowBack", "CarDrag",      "Boost",      "WoodenHit",
                                         "BlockHit",    "TrafficSound", "TrainSound", "GateSound",
                                         "Complete",    "Coin",         "Star"};

class CarRig : public GameFixture {
  protected:
    // The saved values go in before any component is added, so an Init or a Begin that reads them
    // finds them.
    CarRig() {
        store.SetInt(keys::Tutorial, 1);
        store.SetInt(keys::Level, 1);
        BuildAudio();
        BuildInterface();
        BuildCar();
        pb::SceneObject& cam = Object("Main Camera");
        cam.SetTag("MainCamera");
        camera = &Add<CameraFollow>(cam);
        // Depends on BuildCar having run; before that carObj is still null.
        camera->Object = carObj;
        ground = &Object("WholeGroundCollider");
        // Centred far below the car's start at y -3.62, so the two do not touch unless a test
        // moves one of them.
        ground->SetPosition({0, -100, 0});
        groundBox = &Add<pb::BoxCollider>(*ground);
        groundBox->size = {20, 1, 2000};
    }

    // Runs the scene's Begins and starts the run ("Play").
    void StartRun() {
        // The frame has to come first: GameManager's Begin clears checkstart, so a flag raised
        // before it would be lost.
        Frames(1);
        GameManager::checkstart = true;
    }

    // With the default position the physics does not bring car and zone together, and the test
    // decides when the car meets it. Pass another position to let the car drive into the zone for
    // real.
    pb::SceneObject& Zone(const std::string& tag, const std::string& name = "Zone",
                          pb::Vec3 at = kAside, pb::Vec3 size = {4, 4, 1}) {
        pb::SceneObject& zone = Object(name);
        zone.SetTag(tag);
        zone.SetPosition(at);
        auto& box = Add<pb::BoxCollider>(zone);
        box.size = size;
        box.SetTrigger(true);
        return zone;
    }
    // Runs the car's handler at once, without a frame. This and the two calls below dereference
    // the zone's collider, so the object must have one, as those made by Zone do.
    void Enter(pb::SceneObject& zone) { car->ZoneEnter(*zone.Get<pb::BoxCollider>()); }
    void Stay(pb::SceneObject& zone) { car->ZoneStay(*zone.Get<pb::BoxCollider>()); }
    void Leave(pb::SceneObject& zone) { car->ZoneLeave(*zone.Get<pb::BoxCollider>()); }

    // A level catalogue of `count` levels.
    void Levels(int count) {
        pb::SceneObject& o = Object("LevelManager");
        auto& manager = Add<LevelManager>(o);
        // The entries are default-made; the rig sets nothing but their number.
        manager.levels.resize(static_cast<std::size_t>(count));
    }

    // Returns the player of the first entry with that name. An unknown name fails the test as well
    // as giving null, so a misspelt sound cannot pass for a silent one.
    const pb::SoundSource* Source(const std::string& name) const {
        for (const Sound& sound : audio->sounds) {
            if (sound.SoundName == name) {
                return sound.source.get();
            }
        }
        ADD_FAILURE() << "the rig has no sound " << name;
        return nullptr;
    }
    bool Playing(const std::string& name) const {
        const pb::SoundSource* s = Source(name);
        return s != nullptr && s->isPlaying();
    }
    // Starts every listed sound, so a test can see which ones a rule stops.
    void PlayAll(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            audio->play(name);
        }
    }

    // Copies the body's position and rotation locks into one value, so that a test can compare
    // both at once.
    LockSet Locks() const { return {body->lockPosition, body->lockRotation}; }
    // The newest object of that name: the copy a rule just made.
    pb::SceneObject* Newest(const std::string& name) const {
        // There is no early exit: the last match wins, which is the newest as long as the world
        // lists objects in the order they were made. Objects waiting to be destroyed are skipped,
        // so a removed copy is not taken for a live one.
        pb::SceneObject* found = nullptr;
        for (const auto& o : world.objects()) {
            if (o->name() == name && !o->destroyPending()) {
                found = o.get();
            }
        }
        return found;
    }
    // Unlike Newest, this also counts objects that wait to be destroyed but are still in the
    // world's list.
    int CountNamed(const std::string& name) const {
        int n = 0;
        for (const auto& o : world.objects()) {
            n += o->name() == name ? 1 : 0;
        }
        return n;
    }

    // Reads the object's own switch and does not look at its parents. A null pointer counts as not
    // shown.
    static bool Shown(const pb::SceneObject* o) { return o != nullptr && o->activeSelf(); }
    static std::string Text(const pb::Text* t) { return t != nullptr ? t->text() : "<none>"; }

    // Makes a child of the UI object, so uiObj must be set first; BuildInterface does that in its
    // opening line.
    pb::SceneObject* Panel(const std::string& name, bool shown) {
        pb::SceneObject& p = Object(name, uiObj);
        p.SetActive(shown);
        return &p;
    }
    pb::Text* Label(const std::string& name) {
        pb::SceneObject& o = Object(name, uiObj);
        return &Add<pb::Text>(o);
    }
    // Effects loop, so one that was started keeps playing until a rule stops it.
    pb::ParticleEffect* Effect(const std::string& name, pb::SceneObject* parent) {
        pb::SceneObject& o = Object(name, parent);
        auto& fx = Add<pb::ParticleEffect>(o);
        fx.loop = true;
        return &fx;
    }

    // Plain pointers into the world, filled by the constructor. They own nothing and must not be
    // used once a rule has destroyed the object.
    AudioManager* audio = nullptr;
    UI_Handler* ui = nullptr;
    GameManager* gm = nullptr;
    CameraFollow* camera = nullptr;
    pb::SceneObject* uiObj = nullptr;
    pb::SceneObject *gamePanel = nullptr, *failPanel = nullptr, *revivePanel = nullptr;
    pb::SceneObject *completePanel = nullptr, *chestPanel = nullptr, *spinPanel = nullptr;
    pb::SceneObject *shopPanel = nullptr, *touchPrompt = nullptr, *textPrompt = nullptr;
    pb::SceneObject* stopPrompt = nullptr;
    pb::Text *cointext = nullptr, *startext = nullptr, *keytext = nullptr;
    // The same objects, in the same order, as gm->goodjobtext, so that tests can look for the one
    // that was shown.
    std::vector<pb::SceneObject*> banners;

    pb::SceneObject* carObj = nullptr;
    PlayerCar* car = nullptr;
    pb::PhysicsBody* body = nullptr;
    pb::BoxCollider* carBox = nullptr;
    pb::ParticleEffect *explosion = nullptr, *hitFx = nullptr, *mud = nullptr;
    pb::SceneObject* breakpoint = nullptr;
    pb::SceneObject* tyreHit = nullptr;
    pb::SceneObject* ground = nullptr;
    pb::BoxCollider* groundBox = nullptr;

  private:
    void BuildAudio() {
        // Inactive until its entries are set: the registry makes its players at Init.
        pb::SceneObject& o = Object("Audio");
        o.SetActive(false);
        audio = &Add<AudioManager>(o);
        for (const char* name : kRigSounds) {
            Sound sound;
            sound.SoundName = name;
            sound.clip.name = name;
            // Long and looping, so a sound does not end by itself during a test: if it is silent,
            // something stopped it or it was not started.
            sound.clip.length = 100;
            sound.loop = true;
            audio->sounds.push_back(sound);
        }
        o.SetActive(true);
    }

    void BuildInterface() {
        uiObj = &Object("UI");
        ui = &Add<UI_Handler>(*uiObj);
        // The one panel that starts shown. The others start hidden, so finding one of them up
        // means that a rule opened it.
        gamePanel = Panel("GamePanel", true);
        failPanel = Panel("FailPanel", false);
        revivePanel = Panel("RevivePanel", false);
        completePanel = Panel("CompletePanel", false);
        chestPanel = Panel("ChestPanel", false);
        spinPanel = Panel("SpinPanel", false);
        shopPanel = Panel("ShopPanel", false);
        touchPrompt = Panel("TouchPrompt", false);
        textPrompt = Panel("TextPrompt", false);
        stopPrompt = Panel("StopPrompt", false);
        cointext = Label("CoinText");
        startext = Label("StarText");
        keytext = Label("KeyText");
        // The handler gets the same objects that the test's own pointers hold. All links are made
        // before the first frame, so they are in place when the Begins run.
        ui->gamePanel = gamePanel;
        ui->failPanel = failPanel;
        ui->revivepanel = revivePanel;
        ui->completepanel = completePanel;
        ui->chestboxpanel = chestPanel;
        ui->spinpanel = spinPanel;
        ui->Shoppanel = shopPanel;
        ui->tutorialtouchtext = touchPrompt;
        ui->tutorialtext = textPrompt;
        ui->tutorialstoptext = stopPrompt;
        ui->cointext = cointext;
        ui->startext = startext;
        ui->keytext = keytext;

        pb::SceneObject& o = Object("GameManager");
        gm = &Add<GameManager>(o);
        for (const char* name : {"GoodJob", "Awesome", "Perfect"}) {
            pb::SceneObject* banner = Panel(name, false);
            banners.push_back(banner);
            gm->goodjobtext.emplace_back(banner);
        }
    }

    void BuildCar() {
        carObj = &Object("Car");
        carObj->SetTag("Car");
        carObj->SetPosition(kCarStart);
        body = &Add<pb::PhysicsBody>(*carObj);
        // Gravity is off so that the car stays at its start height while a test calls the zone
        // handlers.
        body->useGravity = false;
        carBox = &Add<pb::BoxCollider>(*carObj);
        carBox->size = {2, 1.2f, 4};
        car = &Add<PlayerCar>(*carObj);
        // x and y only; the lane says nothing about how far along the road the car is.
        car->reviveLane = {kCarStart.x, kCarStart.y};
        explosion = Effect("Explosion", carObj);
        hitFx = Effect("HitParticle", carObj);
        mud = Effect("Mud", carObj);
        breakpoint = &Object("BreakPoint", carObj);
        // Relative to the car: one up and three ahead. The car starts unturned at (1.17, -3.62,
        // 0), so the point lies at (1.17, -2.62, 3) in the world.
        breakpoint->SetLocalPosition({0, 1, 3});
        tyreHit = &Object("TyreHit", carObj);
        // Off at the start, like the flames below, so seeing it on means that a rule switched it
        // on.
        tyreHit->SetActive(false);
        car->Explosion = explosion;
        car->HITparticle = hitFx;
        car->MudParticle = mud;
        car->breakpoint = breakpoint;
        car->tyreHitEffect = tyreHit;
        for (const char* name : {"Flame0", "Flame1"}) {
            pb::SceneObject& flame = Object(name, carObj);
            flame.SetActive(false);
            car->boostparticle.emplace_back(&flame);
        }
    }
};

// Turns a lock set into text for test messages. Locks on x and z with free rotation give
// "position{xz} rotation{}"; an axis that is missing from the braces is free.
inline std::string Describe(const LockSet& s) {
    auto axes = [](pb::AxisLocks a) {
        return std::string(a.x ? "x" : "") + (a.y ? "y" : "") + (a.z ? "z" : "");
    };
    return "position{" + axes(s.position) + "} rotation{" + axes(s.rotation) + "}";
}

}  // namespace pullback::test
