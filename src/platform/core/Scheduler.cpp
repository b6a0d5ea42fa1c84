/*
 * Runs coroutine sequences and timed calls against the world's clock. A started sequence runs to
 * its first wait, which writes a resume time and frame into its promise; Run later resumes those
 * that are due, then invokes the due calls. Stopping, cancelling or finishing only marks an entry
 * dead, and Compact erases it and destroys its coroutine. Compact must therefore not run inside
 * Run, whose loops rely on stable indexes.
 */
#include "platform/core/Scheduler.h"

#include <algorithm>

#include "platform/core/Behaviour.h"
#include "platform/core/TimeSlack.h"
#include "platform/core/World.h"

namespace pb {

void Wait::await_suspend(Sequence::Handle h) const { Scheduler::ResumeAfter(h.promise(), seconds); }

void NextFrame::await_suspend(Sequence::Handle h) const { Scheduler::ResumeAfter(h.promise(), 0); }

void Scheduler::ResumeAfter(Sequence::promise_type& promise, double seconds) {
    const World& world = promise.scheduler->world_;
    promise.resumeTime = world.time() + seconds;
    // The frame bound holds even for a zero wait: one begun in frame 10 resumes in frame 11 at the
    // earliest, never twice in one frame.
    promise.resumeFrame = world.frame() + 1;
}

Scheduler::Scheduler(const World& world) : world_(world) {
    sequences_.reserve(256);
    calls_.reserve(64);
}

Scheduler::~Scheduler() { Clear(); }

void Scheduler::Clear() {
    for (auto& s : sequences_) {
        s.handle.destroy();
    }
    sequences_.clear();
    calls_.clear();
}

void Scheduler::StartSequence(Behaviour& owner, std::string_view name, Sequence sequence) {
    Sequence::Handle handle = sequence.Release();
    if (!handle) {
        return;
    }
    const SceneObject& object = owner.object();
    if (!object.activeInHierarchy_ || object.freed_) {
        handle.destroy();  // an inactive object runs no sequences
        return;
    }
    // Must precede the first resume, because a wait reaches the clock through this pointer.
    handle.promise().scheduler = this;
    sequences_.push_back({handle, &owner, ShortText(name), false});
    // Kept as an index because the sequence may start others as it runs, and the growing vector
    // would invalidate a reference.
    std::size_t index = sequences_.size() - 1;
    handle.resume();
    if (handle.done()) {
        sequences_[index].dead = true;
        anyDead_ = true;
    }
}

// Stops every entry of that name. Marking alone lets a sequence stop itself, as destroying a
// coroutine while it runs is undefined.
void Scheduler::StopSequence(const Behaviour& owner, std::string_view name) {
    for (auto& s : sequences_) {
        if (s.owner == &owner && s.name == name) {
            s.dead = true;
            anyDead_ = true;
        }
    }
}

void Scheduler::StopSequencesOf(const Behaviour& owner) {
    for (auto& s : sequences_) {
        if (s.owner == &owner) {
            s.dead = true;
            anyDead_ = true;
        }
    }
}

void Scheduler::ScheduleCall(Behaviour& owner, std::string_view op, double delay, double interval) {
    const OpInfo* info = owner.type().FindOp(op);
    if (info == nullptr) {
        world_.log().Error("no operation " + owner.type().name + "." + std::string(op) +
                           " to schedule");
        return;
    }
    calls_.push_back({&owner, info, world_.time() + delay, interval, false});
}

void Scheduler::CancelCalls(const Behaviour& owner, std::string_view op) {
    for (auto& c : calls_) {
        if (c.owner == &owner && c.op->name == op) {
            c.dead = true;
            anyDead_ = true;
        }
    }
}

void Scheduler::Forget(const Behaviour& owner) {
    StopSequencesOf(owner);
    for (auto& c : calls_) {
        if (c.owner == &owner) {
            c.dead = true;
            anyDead_ = true;
        }
    }
}

std::size_t Scheduler::runningSequences() const {
    return static_cast<std::size_t>(
        std::count_if(sequences_.begin(), sequences_.end(), [](auto& s) { return !s.dead; }));
}

void Scheduler::Run() {
    const double time = world_.time();
    const std::uint64_t frame = world_.frame();
    // Index loops: a resumed sequence or a call may start more.
    const std::size_t n = sequences_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (sequences_[i].dead) {
            continue;
        }
        Sequence::Handle h = sequences_[i].handle;
        const auto& p = h.promise();
        if (frame < p.resumeFrame || time + kTimeSlack < p.resumeTime) {
            continue;
        }
        h.resume();
        if (h.done()) {
            sequences_[i].dead = true;
            anyDead_ = true;
        }
    }
    // Counted after the sequences ran, so a zero-delay call they schedule is made in this Run; one
    // scheduled by a call waits for the next.
    const std::size_t m = calls_.size();
    for (std::size_t i = 0; i < m; ++i) {
        if (calls_[i].dead || time + kTimeSlack < calls_[i].due) {
            continue;
        }
        // A copy, since the operation may schedule calls and reallocate the vector.
        CallEntry call = calls_[i];
        if (call.interval > 0) {
            // Steps from the due time, not the current one, so lateness doesn't accumulate: due
            // 1.0, interval 0.5, made at 1.1, next due 1.5.
            calls_[i].due += call.interval;
        } else {
            calls_[i].dead = true;
            anyDead_ = true;
        }
        call.op->invoke(*call.owner, OpArg{});
    }
}

void Scheduler::Compact() {
    if (!anyDead_) {
        return;  // most frames end nothing: no walk over every entry
    }
    anyDead_ = false;
    std::erase_if(sequences_, [](SequenceEntry& s) {
        if (s.dead) {
            s.handle.destroy();
        }
        return s.dead;
    });
    std::erase_if(calls_, [](const CallEntry& c) { return c.dead; });
}

}  // namespace pb
