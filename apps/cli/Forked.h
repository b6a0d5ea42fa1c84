#pragma once
// Work done in a copy of this process. The game world is deterministic and
// lives wholly in the process, so a copy is an exact snapshot of it: the bot
// tries a shot in a copy and keeps the original as it was. The copy's answer
// comes back as text.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace pb::cli {

using ForkedWork = std::function<std::string()>;

// Runs each piece of work in its own copy, at most `jobs` at once; the answers
// come back in the order of `work`, empty where a copy failed to start or to
// end cleanly.
std::vector<std::optional<std::string>> RunForked(const std::vector<ForkedWork>& work, int jobs);

}  // namespace pb::cli
