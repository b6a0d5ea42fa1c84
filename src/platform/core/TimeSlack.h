#pragma once

namespace pb {

// Game time is a sum of frame times: thirty frames of 1/60 s fall short of
// 0.5 s by a rounding error, which must not cost a wait, a call or an effect a frame.
inline constexpr double kTimeSlack = 1e-7;

}  // namespace pb
