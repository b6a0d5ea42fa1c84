#pragma once
// The game time an effect has played for. It counts from the frame after the
// one it started in: that frame was already under way, so its time does not
// count, and a burst started by a hook lasts its full length.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/core/TimeSlack.h"

namespace pb {

class PlayClock {
  public:
    void Start(std::uint64_t frame) {
        playing_ = true;
        elapsed_ = 0;
        startFrame_ = frame;
    }
    void Stop() { playing_ = false; }

    bool playing() const { return playing_; }
    double elapsed() const { return elapsed_; }

    // Counts dt of frame `frame`; false (and nothing counted) while stopped or
    // in the frame it started in.
    bool Advance(double dt, std::uint64_t frame) {
        if (!playing_ || frame == startFrame_) {
            return false;
        }
        elapsed_ += dt;
        return true;
    }

    // Whether `length` seconds have played, less the rounding of summed frame times.
    bool Reached(double length) const { return elapsed_ + kTimeSlack >= length; }

    // Stops, holding the time at `length`.
    void StopAt(double length) {
        elapsed_ = length;
        playing_ = false;
    }

    // A loop of `length` > 0 seconds starts again: the time past its ends is kept.
    void Loop(double length) {
        elapsed_ = std::max(0.0, elapsed_ - length * std::floor((elapsed_ + kTimeSlack) / length));
    }

  private:
    bool playing_ = false;
    double elapsed_ = 0;
    std::uint64_t startFrame_ = 0;
};

}  // namespace pb
