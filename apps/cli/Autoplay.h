#pragma once
// `pullback autoplay`: the player bot on one level or on the whole catalogue.

#include <string>

#include "Options.h"

namespace pb::cli {

// 0: every level asked for was finished; 1: one was not (named on stderr);
// 2: bad content directory or level number.
int Autoplay(const AutoplayOptions& options, const std::string& contentDir);

}  // namespace pb::cli
