// The first launch and the tutorial, played on a fixed seed, must give the
// very trace whose digest is committed in tests/e2e/golden: any change of
// behaviour, however small, shows here. A change that means to alter the game
// rewrites the digests with scripts/golden.

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/Process.h"

namespace pullback::test {
namespace {

namespace fs = std::filesystem;

const fs::path kE2e = fs::path(PULLBACK_CONTENT_DIR) / ".." / "tests" / "e2e";

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}

class GoldenTrace : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenTrace, MatchesTheCommittedDigest) {
    const std::string script = GetParam();
    const fs::path scratch = fs::path(::testing::TempDir());
    const fs::path trace =
        scratch / ("golden-" + script + "-" + std::to_string(::getpid()) + ".jsonl");
    // The same run as scripts/golden, digested the same way.
    const std::string command = ShellWord(PULLBACK_BIN) + " run --fresh --seed 1 --script " +
                                ShellWord((kE2e / "scripts" / (script + ".txt")).string()) +
                                " --trace " + ShellWord(trace.string()) + " && sha256sum < " +
                                ShellWord(trace.string()) + " | cut -d' ' -f1";
    const ProcessResult run = RunProgram("/bin/sh", {"-c", command}, scratch);
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string expected = Trimmed(ReadFile(kE2e / "golden" / (script + ".sha256")));
    ASSERT_FALSE(expected.empty()) << "no digest committed for " << script;
    EXPECT_EQ(Trimmed(run.out), expected)
        << "the trace of " << script << " changed (it is kept in " << trace.string()
        << "). If the change is meant, run scripts/golden and say why in the commit.";
    if (Trimmed(run.out) == expected) {
        fs::remove(trace);
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, GoldenTrace, ::testing::Values("first_launch", "tutorial_finish"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return std::string(p.param);
                         });

}  // namespace
}  // namespace pullback::test
