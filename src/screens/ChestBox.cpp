/*
 * Freezes a dropped chest where it meets the ground and opens it on the first tap. That tap starts
 * two sequences on the chest: one pays coins singly into the saved balance, the other runs the
 * car's completion steps. The once flag tells the first tap from later ones.
 */
#include "screens/ChestBox.h"

#include "audio/Sfx.h"
#include "boot/SavedKeys.h"
#include "boot/SavedNumbers.h"
#include "boot/Sounds.h"
#include "car/PlayerCar.h"
#include "platform/content/Declaration.h"
#include "platform/core/World.h"
#include "platform/effects/Animation.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/store/ProgressStore.h"
#include "screens/UI_Handler.h"
#include "screens/Widgets.h"

namespace pullback {

void ChestBox::BumpBegin(pb::BoxCollider& other) {
    if (other.object().name() != "WholeGroundCollider") {
        return;
    }
    // Resting from here on: taps and later contacts must not move it.
    if (pb::PhysicsBody* body = object().Get<pb::PhysicsBody>()) {
        body->useGravity = false;
        body->isKinematic = true;
    }
}

void ChestBox::Tapped() {
    if (once) {
        return;
    }
    if (pb::Animation* opening = object().GetInChildren<pb::Animation>()) {
        opening->SetEnabled(true);
    }
    StartSequence("CoinCounter", CoinCounter());
    // Nothing in this class clears the flag, so a second tap cannot start another count of 20
    // coins.
    once = true;
    if (pb::SceneObject* sparkle = world().Find("ItemSparkleYellow")) {
        if (pb::ParticleEffect* effect = sparkle->Get<pb::ParticleEffect>()) {
            effect->Play();
        }
    }
    // Run here, not on the car, so the complete panel goes with the chest.
    if (PlayerCar* car = PlayerCar::instance.get()) {
        StartSequence("ActiveComplete", car->ActiveComplete());
    }
    sfx::Play(sounds::ChestOpen);
}

pb::Sequence ChestBox::CoinCounter() {
    co_await pb::Wait{0.5};
    if (pb::ParticleEffect* coins = Boxcoinparticle.get()) {
        coins->Play();
    }
    // The waits add up to 0.5 + 20 x 0.1 = 2.5 by the last coin. Each coin goes to the store
    // before the label is touched, so it counts even when there is no hub to show it.
    for (int i = 0; i < kCoins; ++i) {
        co_await pb::Wait{0.1};
        pb::ProgressStore& store = world().store();
        const int balance = saved::Add(store, keys::Coin, 1);
        if (UI_Handler* ui = UI_Handler::instance.get()) {
            widgets::SetNumber(ui->cointext, balance);
        }
    }
}

void ChestBox::Declare(pb::Declaration<ChestBox>& d) {
    d.Field("Boxcoinparticle", &ChestBox::Boxcoinparticle, "coins flying out of the open chest");
}

}  // namespace pullback
