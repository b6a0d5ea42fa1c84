// `pullback`: the game without a screen. `run` plays scripted input and
// writes a trace; `validate` checks the content; `autoplay` finds shots
// that finish a level. See `pullback --help`.

#include <iostream>
#include <string>
#include <vector>

#include "Autoplay.h"
#include "Options.h"
#include "Runner.h"
#include "Validate.h"

#ifndef PULLBACK_DEFAULT_CONTENT
#define PULLBACK_DEFAULT_CONTENT "content"
#endif

int main(int argc, char** argv) {
    using namespace pb::cli;
    const std::string defaultContent = PULLBACK_DEFAULT_CONTENT;
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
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
            return RunGame(cl.run, cl.run.contentDir.empty() ? defaultContent : cl.run.contentDir);
        case Command::Validate:
            if (cl.help) {
                std::cout << ValidateHelp(defaultContent);
                return 0;
            }
            return ValidateContent(
                cl.validate.contentDir.empty() ? defaultContent : cl.validate.contentDir, std::cout,
                std::cerr);
        case Command::Autoplay:
            if (cl.help) {
                std::cout << AutoplayHelp(defaultContent);
                return 0;
            }
            return Autoplay(cl.autoplay, cl.autoplay.contentDir.empty() ? defaultContent
                                                                        : cl.autoplay.contentDir);
    }
    return 2;
}
