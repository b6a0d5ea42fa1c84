/*
 * Turns the message "Explode" into a flag and a call to the world's observer, made again on each
 * repeat; other messages return false.
 */
#include "platform/effects/MeshShatter.h"

#include "platform/content/Declaration.h"
#include "platform/core/World.h"

namespace pb {

bool MeshShatter::OnMessage(std::string_view message) {
    if (message != "Explode") {
        return false;
    }
    exploded_ = true;
    world().observer().MeshShattered(*this);
    return true;
}

void MeshShatter::Declare(Declaration<MeshShatter>& d) {
    d.Field("pieces", &MeshShatter::pieces, "how many pieces the mesh breaks into");
}

}  // namespace pb
