/*
 * Checks a content directory by reading its scene list and then each listed scene, printing and
 * counting the mistakes. A bad directory ends the check at once with 2, while later mistakes are
 * gathered so that one run shows them all. Playability mistakes are kept apart and count only if
 * some scene turns out to belong to the game.
 */
#include "Validate.h"

#include <vector>

#include "ContentDir.h"
#include "boot/GameTypes.h"
#include "boot/PlayableCheck.h"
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
    // An empty list is a mistake in itself, but if reading it already gave errors, those explain
    // it and this message is left out.
    if (scenes == 0 && errors == 0) {
        out << contentDir << "/" << SceneList::kFileName
            << ": missing: it lists the scene files by build index\n";
        ++errors;
    }
    // What the game needs to be playable is only asked of the game's content: a
    // directory whose scenes hold none of its behaviours is engine test content.
    bool game = false;
    std::vector<ContentError> unplayable;
    for (int index = 0; index < scenes; ++index) {
        const std::string file = contentDir + "/" + list.FileName(index);
        const World::SceneCheck playable = [&](const std::vector<SceneObject*>& roots, const auto&,
                                               std::vector<ContentError>&) {
            // CheckPlayable stands left of || so that it runs for every scene checked. With game
            // on the left, the first game scene would stop the later ones from adding to
            // unplayable.
            game = pullback::CheckPlayable(index, file, roots, unplayable) || game;
        };
        for (const ContentError& e : world.CheckSceneFile(file, playable)) {
            out << e.ToString() << '\n';
            ++errors;
        }
    }
    // Decided after the loop, since the scene that shows this is the game may come after ones that
    // already added mistakes.
    if (game) {
        for (const ContentError& e : unplayable) {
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
