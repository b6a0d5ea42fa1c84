#pragma once
// Where the progress store lives when the command line names no file.

#include <string>

namespace pb {

// $XDG_DATA_HOME/pullback/progress.sqlite, else $HOME/.local/share/pullback/progress.sqlite,
// else pullback-progress.sqlite in the working directory. Creates nothing.
std::string DefaultSavePath();

}  // namespace pb
