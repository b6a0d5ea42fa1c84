#include "platform/store/SavePath.h"

#include <cstdlib>
#include <string_view>

namespace pb {

namespace {

// An unset and an empty variable mean the same to the XDG rules.
std::string_view Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string_view(value) : std::string_view();
}

std::string Join(std::string_view dir, std::string_view rest) {
    while (dir.size() > 1 && dir.back() == '/') {
        dir.remove_suffix(1);
    }
    std::string path(dir);
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    path += rest;
    return path;
}

}  // namespace

std::string DefaultSavePath() {
    // A relative XDG_DATA_HOME is invalid by the XDG rules and must be ignored.
    std::string_view dataHome = Env("XDG_DATA_HOME");
    if (!dataHome.empty() && dataHome.front() == '/') {
        return Join(dataHome, "pullback/progress.sqlite");
    }
    std::string_view home = Env("HOME");
    if (!home.empty()) {
        return Join(home, ".local/share/pullback/progress.sqlite");
    }
    return "pullback-progress.sqlite";
}

}  // namespace pb
