#pragma once

#include <string>

namespace pb::cli {

// Empty when `dir` is a readable directory; else what is wrong with it, for the user.
std::string ContentDirProblem(const std::string& dir);

}  // namespace pb::cli
