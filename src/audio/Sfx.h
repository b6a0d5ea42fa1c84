#pragma once
// Sound steps of every caller: each is skipped when there is no registry.

#include <string>

namespace pullback::sfx {

void Play(const std::string& name);
void Stop(const std::string& name);
void PlayComplete(const std::string& name);

}  // namespace pullback::sfx
