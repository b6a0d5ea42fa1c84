#pragma once
// A folder of one test run's own under the test temporary directory, made
// empty and removed with the object: runs of the same test at once (another
// preset, another worktree) never share or delete each other's files.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

#include <gtest/gtest.h>

namespace pullback::test {

class ScratchDir {
  public:
    explicit ScratchDir(const std::string& prefix = "pullback") {
        std::string pattern =
            (std::filesystem::path(::testing::TempDir()) / (prefix + "-XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("could not make a folder like " + pattern);
        }
        path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

}  // namespace pullback::test
