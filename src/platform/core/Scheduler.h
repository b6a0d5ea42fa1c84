#pragma once
// Runs the behaviours' sequences and scheduled calls for the World, in the
// sequence phase of its frame (see docs/architecture.md, "Time, sequences,
// scheduled calls"). Behaviours reach it through their own wrappers; the
// World stops a behaviour's entries when its object goes out of play.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Sequence.h"
#include "platform/core/ShortText.h"

namespace pb {

class Behaviour;
class World;
struct OpInfo;

class Scheduler {
  public:
    // Reads the world's clock and log.
    explicit Scheduler(const World& world);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // Runs the sequence at once up to its first wait; an owner out of play runs none.
    void StartSequence(Behaviour& owner, std::string_view name, Sequence sequence);
    void StopSequence(const Behaviour& owner, std::string_view name);
    void StopSequencesOf(const Behaviour& owner);
    // A declared operation of the owner by name; an unknown one is logged.
    void ScheduleCall(Behaviour& owner, std::string_view op, double delay, double interval);
    void CancelCalls(const Behaviour& owner, std::string_view op);
    // Its sequences and calls, when the owner is destroyed.
    void Forget(const Behaviour& owner);
    std::size_t runningSequences() const;

    // Resumes the sequences and makes the calls that are due.
    void Run();
    // Drops stopped entries (and frees their sequences).
    void Compact();
    // Frees every sequence, before the world's objects go.
    void Clear();

  private:
    friend struct Wait;
    friend struct NextFrame;
    struct SequenceEntry {
        Sequence::Handle handle;
        Behaviour* owner = nullptr;
        ShortText name;
        bool dead = false;
    };
    struct CallEntry {
        Behaviour* owner = nullptr;
        const OpInfo* op = nullptr;
        double due = 0;
        double interval = 0;
        bool dead = false;
    };

    static void ResumeAfter(Sequence::promise_type& promise, double seconds);

    const World& world_;
    std::vector<SequenceEntry> sequences_;
    std::vector<CallEntry> calls_;
    bool anyDead_ = false;  // an entry ended since the last Compact
};

}  // namespace pb
