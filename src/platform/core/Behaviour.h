#pragma once
// Base of the game's behaviours. The World calls the hooks; only behaviours
// that are enabled and on an object active in the hierarchy get them, except
// Init, which runs once at the first activation of the object.

#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Sequence.h"

namespace pb {

class BoxCollider;

class Behaviour : public Component {
  public:
    virtual void Init() {}
    virtual void Activate() {}
    virtual void Begin() {}
    virtual void Tick() {}
    virtual void PhysicsTick() {}
    virtual void Deactivate() {}
    // `other` is the collider of the other object.
    virtual void ZoneEnter(BoxCollider& /*other*/) {}
    virtual void ZoneStay(BoxCollider& /*other*/) {}
    virtual void ZoneLeave(BoxCollider& /*other*/) {}
    virtual void BumpBegin(BoxCollider& /*other*/) {}
    virtual void Tapped() {}

    // Runs the sequence at once up to its first wait. A named sequence can be
    // stopped by name.
    void StartSequence(Sequence sequence) { StartSequence({}, std::move(sequence)); }
    void StartSequence(std::string_view name, Sequence sequence);
    void StopSequence(std::string_view name);
    // Calls of a declared operation by name, in game time.
    void ScheduleCall(std::string_view op, double delay);
    void Repeat(std::string_view op, double first, double interval);
    void CancelCalls(std::string_view op);

    bool begun() const { return begun_; }
    bool OnMessage(std::string_view message) override;
    void OnLive() override;
    void OnUnlive() override;

  private:
    friend class World;
    bool inited_ = false;
    bool begun_ = false;
};

}  // namespace pb
