// `pullback`: the game without a screen. `run` plays scripted input and
// writes a trace; `validate` checks the content; `autoplay` finds shots
// that finish a level. See `pullback --help`.

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "Autoplay.h"
#include "ContentDir.h"
#include "Options.h"
#include "Runner.h"
#include "Validate.h"

int main(int argc, char** argv) {
    using namespace pb::cli;
    // The content travels with the program, so a built or installed copy runs
    // wherever it is started from.
    const std::filesystem::path programDir = ProgramDir(argc > 0 ? argv[0] : nullptr);
    const std::string found = FindContentDir(programDir);
    const std::string defaultContent = found.empty() ? "none found beside the program" : found;
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    // The folder a command reads: the one given, else the one found; empty
    // (and said why) when there is neither.
    auto contentFor = [&](const std::string& given) {
        if (!given.empty() || !found.empty()) {
            return given.empty() ? found : given;
        }
        std::cerr << "pullback: no content found beside the program; looked in";
        for (const auto& dir : ContentCandidates(programDir)) {
            std::cerr << ' ' << dir.string();
        }
        std::cerr << " (give --content DIR)\n";
        return std::string();
    };
    const CommandLine cl = ParseCommandLine(args);
    if (!cl.error.empty()) {
        const char* hint = cl.command == Command::Run        ? "pullback run --help"
                           : cl.command == Command::Validate ? "pullback validate --help"
                           : cl.command == Command::Autoplay ? "pullback autoplay --help"
                                                             : "pullback --help";
        std::cerr << "pullback: " << cl.error << " (see \"" << hint << "\")\n";
        if (cl.command == Command::Usage) {
            std::cerr << '\n' << UsageText();
        }
        return 2;
    }
    switch (cl.command) {
        case Command::Usage:
            std::cout << UsageText();
            return 0;
        case Command::Run:
            if (cl.help) {
                std::cout << RunHelp(defaultContent);
                return 0;
            }
            if (const std::string content = contentFor(cl.run.contentDir); !content.empty()) {
                return RunGame(cl.run, content);
            }
            return 2;
        case Command::Validate:
            if (cl.help) {
                std::cout << ValidateHelp(defaultContent);
                return 0;
            }
            if (const std::string content = contentFor(cl.validate.contentDir); !content.empty()) {
                return ValidateContent(content, std::cout, std::cerr);
            }
            return 2;
        case Command::Autoplay:
            if (cl.help) {
                std::cout << AutoplayHelp(defaultContent);
                return 0;
            }
            if (const std::string content = contentFor(cl.autoplay.contentDir); !content.empty()) {
                return Autoplay(cl.autoplay, content);
            }
            return 2;
    }
    return 2;
}
