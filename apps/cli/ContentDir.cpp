/*
 * Finds the folder of the running program and, from there, the game's content, and words the
 * complaint when a content directory cannot be used.
 */
#include "ContentDir.h"

#include <system_error>

namespace pb::cli {

namespace fs = std::filesystem;

std::string ContentDirProblem(const std::string& dir) {
    std::error_code ec;
    const auto status = fs::status(dir, ec);
    if (!fs::exists(status)) {
        return "content directory \"" + dir + "\" does not exist";
    }
    if (!fs::is_directory(status)) {
        return "content directory \"" + dir + "\" is not a directory";
    }
    return {};
}

std::vector<fs::path> ContentCandidates(const fs::path& programDir) {
    // Normalized as text, without touching the disk: from /usr/bin the second entry becomes
    // /usr/share/pullback/content.
    return {
        (programDir / "content").lexically_normal(),
        (programDir / ".." / "share" / "pullback" / "content").lexically_normal(),
        (programDir / ".." / ".." / "content").lexically_normal(),
    };
}

std::string FindContentDir(const fs::path& programDir) {
    for (const fs::path& dir : ContentCandidates(programDir)) {
        std::error_code ec;
        // Looks for the file, not just the folder, so an unrelated "content" folder does not end
        // the search.
        if (fs::is_regular_file(dir / "scenes.json", ec)) {
            return dir.string();
        }
    }
    return {};
}

fs::path ProgramDir(const char* argv0) {
    std::error_code ec;
    fs::path program = fs::read_symlink("/proc/self/exe", ec);
    if (ec || program.empty()) {
        // A relative argv0 is resolved against the current directory.
        program = fs::absolute(argv0 != nullptr ? argv0 : "", ec);
    }
    return program.parent_path();
}

}  // namespace pb::cli
