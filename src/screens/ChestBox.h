#pragma once
// The level chest dropped at the finish: rests where it lands on the road;
// the first tap opens it, counts 20 coins and brings the complete panel.

#include "platform/core/Behaviour.h"
#include "platform/effects/ParticleEffect.h"

namespace pullback {

class ChestBox : public pb::Behaviour {
  public:
    static constexpr int kCoins = 20;
    pb::Ref<pb::ParticleEffect> Boxcoinparticle;

    void BumpBegin(pb::BoxCollider& other) override;
    void Tapped() override;
    bool opened() const { return once; }
    static void Declare(pb::Declaration<ChestBox>& d);

  private:
    pb::Sequence CoinCounter();
    bool once = false;
};

}  // namespace pullback
