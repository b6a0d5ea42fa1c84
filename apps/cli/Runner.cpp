/*
 * Carries out one run and turns its outcome into the exit status. Content directory, script and
 * trace are checked in turn before a Session is made, so a bad input returns 2 without booting.
 * Then the session boots, plays the script and finishes.
 */
#include "Runner.h"

#include <fstream>
#include <iostream>
#include <string_view>

#include "ContentDir.h"
#include "Script.h"
#include "ScriptRunner.h"
#include "Session.h"
#include "boot/GameTypes.h"
#include "platform/content/ComponentRegistry.h"

namespace pb::cli {

int RunGame(const RunOptions& options, const std::string& contentDir) {
    constexpr std::string_view kWho = "pullback run: ";
    if (std::string problem = ContentDirProblem(contentDir); !problem.empty()) {
        std::cerr << kWho << problem << '\n';
        return 2;
    }
    ComponentRegistry registry;
    pullback::RegisterGameTypes(registry);

    Script script;
    if (!LoadScript(options, registry, script, std::cerr, kWho)) {
        return 2;
    }
    std::ofstream file;
    std::ostream* out = OpenTrace(options, file, std::cerr, kWho);
    if (out == nullptr) {
        return 2;
    }

    // The session is declared after the registry and the file, so it is destroyed before them.
    Session session(options, registry, *out, contentDir);
    if (!session.Boot(options.adSettings)) {
        session.Abandon();
        std::cerr << kWho << "scene 0 of " << contentDir << " did not load\n";
        return 1;
    }
    Play(session, script, options);
    session.Finish();
    // A failed stream stays failed, so this one check covers earlier writes too.
    if (!*out) {
        std::cerr << kWho << "writing the trace failed\n";
        return 2;
    }
    return 0;
}

}  // namespace pb::cli
