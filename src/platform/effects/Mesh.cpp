/*
 * Binds each public field of Mesh to a name and a help text; no value is checked or drawn here.
 */
#include "platform/effects/Mesh.h"

#include "platform/content/Declaration.h"

namespace pb {

void Mesh::Declare(Declaration<Mesh>& d) {
    d.Field("shape", &Mesh::shape, "box, cylinder, sphere, wedge, car, coin, star, key, chest ...")
        .Field("size", &Mesh::size, "size in the object's frame")
        .Field("color", &Mesh::color, "[r, g, b(, a)] 0..1");
}

}  // namespace pb
