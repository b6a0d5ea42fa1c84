/*
 * Makes the sprite list available to scene data under the name "lights".
 */
#include "world/BackLight.h"

#include "platform/content/Declaration.h"

namespace pullback {

void BackLight::Declare(pb::Declaration<BackLight>& d) {
    d.Field("lights", &BackLight::lights, "the back-light sprites");
}

}  // namespace pullback
