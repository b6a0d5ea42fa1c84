#pragma once
// The command line of `pullback`: which command, and its options. Parsing
// only reads the words; checking that files and directories exist is the
// commands' business.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "AdSettings.h"

namespace pb::cli {

struct RunOptions {
    std::string contentDir;  // empty: the build's default content
    std::string saveFile;    // empty: the default save path (unless fresh)
    bool fresh = false;      // an in-memory store that starts empty
    std::uint64_t seed = 1;
    std::string scriptFile;             // empty: no script
    std::optional<double> seconds;      // game seconds to run in total
    std::string traceFile = "-";        // "-": standard output
    std::vector<AdSetting> adSettings;  // --ad, in the order given
};

struct ValidateOptions {
    std::string contentDir;  // empty: the build's default content
};

struct AutoplayOptions {
    std::string contentDir;  // empty: the build's default content
    std::uint64_t seed = 1;
    int level = 0;           // counted from 1; 0: not given
    bool all = false;        // every level of the catalogue
    bool table = false;      // with all: print the levels table
    std::string out = "-";   // with a level: where the script goes
    std::string scriptsDir;  // with all: write each level's script here
    int jobs = 0;            // processes at once; 0: one per core
    int maxShots = 16;
};

enum class Command { Usage, Run, Validate, Autoplay };

struct CommandLine {
    Command command = Command::Usage;
    // --help was asked for: print the help of `command` (Usage: the overview) and exit 0.
    bool help = false;
    RunOptions run;
    ValidateOptions validate;
    AutoplayOptions autoplay;
    // Not empty: the words are wrong; print it with a hint and exit 2.
    std::string error;
};

// `args` are the words after the program's name. Options take their value as
// the next word or after '=' (`--seed 7`, `--seed=7`).
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// Help texts; `defaultContent` is the content directory used when none is given.
std::string UsageText();
std::string RunHelp(std::string_view defaultContent);
std::string ValidateHelp(std::string_view defaultContent);
std::string AutoplayHelp(std::string_view defaultContent);

// Strict number readers shared with the script parser: the whole word must be
// the number, in plain decimal notation.
bool ParseInt64(std::string_view word, std::int64_t& out);
bool ParseUint64(std::string_view word, std::uint64_t& out);
bool ParseInt32(std::string_view word, std::int32_t& out);
// Decimal with optional fraction and exponent ("2", "-0.5", "1e3"); finite only.
bool ParseDecimal(std::string_view word, double& out);

}  // namespace pb::cli
