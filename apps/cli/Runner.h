#pragma once
// `pullback run`: boots scene 0 and runs frames of exactly 1/60 s, playing a
// script if one is given, with a trace of what happens.

#include <string>

#include "Options.h"

namespace pb::cli {

// `contentDir` is the directory to use (the option, or the build's default).
// 0: done; 1: scene 0 did not load; 2: bad script, trace file or content directory.
int RunGame(const RunOptions& options, const std::string& contentDir);

}  // namespace pb::cli
