#pragma once
// Sound steps of every caller: each is skipped when there is no registry.
// Names by view, so that passing a constant never builds a string.

#include <string_view>

namespace pullback::sfx {

void Play(std::string_view name);
void Stop(std::string_view name);
void PlayComplete(std::string_view name);

}  // namespace pullback::sfx
