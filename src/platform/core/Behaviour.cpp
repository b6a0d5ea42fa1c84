/*
 * Passes a behaviour's sequences and timed calls on to the World's scheduler, and turns going live
 * or not into Activate and Deactivate.
 */
#include "platform/core/Behaviour.h"

#include "platform/core/World.h"

namespace pb {

void Behaviour::StartSequence(std::string_view name, Sequence sequence) {
    world().scheduler().StartSequence(*this, name, std::move(sequence));
}

void Behaviour::StopSequence(std::string_view name) {
    world().scheduler().StopSequence(*this, name);
}

void Behaviour::ScheduleCall(std::string_view op, double delay) {
    world().scheduler().ScheduleCall(*this, op, delay, 0);
}

void Behaviour::Repeat(std::string_view op, double first, double interval) {
    world().scheduler().ScheduleCall(*this, op, first, interval);
}

void Behaviour::CancelCalls(std::string_view op) { world().scheduler().CancelCalls(*this, op); }

bool Behaviour::OnMessage(std::string_view message) {
    const OpInfo* op = type().FindOp(message);
    // A message carries no argument, so an operation that needs one counts as unanswered here,
    // though Call can still reach it.
    if (op == nullptr || op->arg != OpArg::Kind::None) {
        return false;
    }
    return op->invoke(*this, OpArg{});
}

void Behaviour::OnLive() { Activate(); }

void Behaviour::OnUnlive() { Deactivate(); }

}  // namespace pb
