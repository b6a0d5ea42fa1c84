#include "Validate.h"

#include "ContentDir.h"
#include "boot/GameTypes.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/FieldContext.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace pb::cli {

namespace {
constexpr int kSceneCount = 3;  // boot, tutorial, game
}

int ValidateContent(const std::string& contentDir, std::ostream& out, std::ostream& err) {
    if (std::string problem = ContentDirProblem(contentDir); !problem.empty()) {
        err << "pullback validate: " << problem << '\n';
        return 2;
    }
    ComponentRegistry registry;
    pullback::RegisterGameTypes(registry);
    Log log;
    World world(registry, log);
    world.SetContentDir(contentDir);
    std::size_t errors = 0;
    for (int index = 0; index < kSceneCount; ++index) {
        for (const ContentError& e :
             world.CheckSceneFile(contentDir + "/" + World::SceneFileName(index))) {
            out << e.ToString() << '\n';
            ++errors;
        }
    }
    if (errors > 0) {
        out << errors << (errors == 1 ? " mistake" : " mistakes") << " in " << contentDir << '\n';
        return 1;
    }
    out << "content OK: " << kSceneCount << " scenes\n";
    return 0;
}

}  // namespace pb::cli
