#pragma once
// Running the built `pullback` program from a test: quoting for /bin/sh,
// capturing its exit code, standard output and standard error.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace pullback::test {

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A word for /bin/sh, in single quotes.
inline std::string ShellWord(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

struct ProcessResult {
    int code = -1;  // -1 when it did not exit normally
    std::string out;
    std::string err;
};

// Runs `program args...` with no input; its output goes through files in `scratch`.
inline ProcessResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                                const std::filesystem::path& scratch) {
    std::string command = ShellWord(program);
    for (const auto& a : args) {
        command += " " + ShellWord(a);
    }
    // Tests run as parallel processes: the pid keeps their files apart.
    const std::string tag = std::to_string(::getpid());
    const auto out = scratch / ("stdout-" + tag);
    const auto err = scratch / ("stderr-" + tag);
    command += " >" + ShellWord(out.string()) + " 2>" + ShellWord(err.string()) + " </dev/null";
    const int status = std::system(command.c_str());
    ProcessResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadFile(out);
    r.err = ReadFile(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return r;
}

}  // namespace pullback::test
