#include "Runner.h"

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

#include "ContentDir.h"
#include "Script.h"
#include "Session.h"
#include "boot/GameTypes.h"
#include "platform/content/ComponentRegistry.h"

namespace pb::cli {

namespace {

constexpr double kDefaultSeconds = 5;

bool ReadFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    out = buffer.str();
    return !in.bad();
}

}  // namespace

int RunGame(const RunOptions& options, const std::string& contentDir) {
    if (std::string problem = ContentDirProblem(contentDir); !problem.empty()) {
        std::cerr << "pullback run: " << problem << '\n';
        return 2;
    }
    ComponentRegistry registry;
    pullback::RegisterGameTypes(registry);

    Script script;
    if (!options.scriptFile.empty()) {
        std::string text;
        if (!ReadFile(options.scriptFile, text)) {
            std::cerr << "pullback run: cannot read script \"" << options.scriptFile << "\"\n";
            return 2;
        }
        script = ParseScript(text, options.scriptFile);
        CheckScript(script, registry);
        if (!script.errors.empty()) {
            for (const ScriptError& e : script.errors) {
                std::cerr << FormatError(script, e) << '\n';
            }
            return 2;
        }
    }

    std::ofstream file;
    if (options.traceFile != "-") {
        file.open(options.traceFile, std::ios::binary | std::ios::trunc);
        if (!file) {
            std::cerr << "pullback run: cannot write the trace to \"" << options.traceFile
                      << "\"\n";
            return 2;
        }
    }
    std::ostream& out = options.traceFile == "-" ? std::cout : file;

    Session session(options, registry, out, contentDir);
    if (!session.Boot(options.adSettings)) {
        session.Abandon();
        std::cerr << "pullback run: scene 0 of " << contentDir << " did not load\n";
        return 1;
    }
    for (const ScriptCommand& c : script.commands) {
        session.Execute(script, c);
    }
    if (options.seconds || options.scriptFile.empty()) {
        const std::int64_t total = FramesFor(options.seconds.value_or(kDefaultSeconds));
        session.Frames(total - session.framesRun());
    }
    session.Finish();
    if (!out) {
        std::cerr << "pullback run: writing the trace failed\n";
        return 2;
    }
    return 0;
}

}  // namespace pb::cli
