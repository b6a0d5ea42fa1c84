#include "platform/effects/MeshShatter.h"

#include "platform/content/Declaration.h"

namespace pb {

bool MeshShatter::OnMessage(std::string_view message) {
    if (message != "Explode") {
        return false;
    }
    exploded_ = true;
    return true;
}

void MeshShatter::Declare(Declaration<MeshShatter>& d) {
    d.Field("pieces", &MeshShatter::pieces, "how many pieces the mesh breaks into");
}

}  // namespace pb
