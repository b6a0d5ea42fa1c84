#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace pb::cli {

// Empty when `dir` is a readable directory; else what is wrong with it, for the user.
std::string ContentDirProblem(const std::string& dir);

// Where the program looks for its content when no --content is given, in
// order: a "content" folder beside it (an unpacked release), the installed
// <prefix>/share/pullback/content seen from <prefix>/bin, and the source
// tree's content seen from a build in build/<preset>/.
std::vector<std::filesystem::path> ContentCandidates(const std::filesystem::path& programDir);
// The first candidate that holds a scene list (scenes.json); empty when none does.
std::string FindContentDir(const std::filesystem::path& programDir);
// The folder of the running program; `argv0` only where the system cannot say.
std::filesystem::path ProgramDir(const char* argv0);

}  // namespace pb::cli
