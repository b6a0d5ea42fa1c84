#include "ContentDir.h"

#include <filesystem>
#include <system_error>

namespace pb::cli {

std::string ContentDirProblem(const std::string& dir) {
    std::error_code ec;
    const auto status = std::filesystem::status(dir, ec);
    if (!std::filesystem::exists(status)) {
        return "content directory \"" + dir + "\" does not exist";
    }
    if (!std::filesystem::is_directory(status)) {
        return "content directory \"" + dir + "\" is not a directory";
    }
    return {};
}

}  // namespace pb::cli
