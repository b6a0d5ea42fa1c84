#include "Validate.h"

#include "ContentDir.h"
#include "boot/GameTypes.h"
#include "platform/content/ComponentRegistry.h"
#include "platform/content/FieldContext.h"
#include "platform/content/SceneList.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"

namespace pb::cli {

int ValidateContent(const std::string& contentDir, std::ostream& out, std::ostream& err) {
    if (std::string problem = ContentDirProblem(contentDir); !problem.empty()) {
        err << "pullback validate: " << problem << '\n';
        return 2;
    }
    ComponentRegistry registry;
    pullback::RegisterGameTypes(registry);
    Log log;
    World world(registry, log);
    std::vector<ContentError> listErrors;
    const SceneList list = SceneList::Read(contentDir, listErrors);
    std::size_t errors = 0;
    for (const ContentError& e : listErrors) {
        out << e.ToString() << '\n';
        ++errors;
    }
    const int scenes = list.size();
    if (scenes == 0 && errors == 0) {
        out << contentDir << "/" << SceneList::kFileName
            << ": missing: it lists the scene files by build index\n";
        ++errors;
    }
    for (int index = 0; index < scenes; ++index) {
        for (const ContentError& e :
             world.CheckSceneFile(contentDir + "/" + list.FileName(index))) {
            out << e.ToString() << '\n';
            ++errors;
        }
    }
    if (errors > 0) {
        out << errors << (errors == 1 ? " mistake" : " mistakes") << " in " << contentDir << '\n';
        return 1;
    }
    out << "content OK: " << scenes << " scenes\n";
    return 0;
}

}  // namespace pb::cli
