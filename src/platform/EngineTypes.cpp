/*
 * Binds the engine's component classes to the text names a ComponentRegistry knows them by, in one
 * function that keeps no state of its own.
 */
#include "platform/Button.h"
#include "platform/Camera.h"
#include "platform/ComponentRegistry.h"
#include "platform/Effects.h"
#include "platform/Image.h"
#include "platform/PhysicsBody.h"
#include "platform/RectLayout.h"
#include "platform/SoundSource.h"
#include "platform/Text.h"

namespace pb {

// Each string repeats its class name exactly, and a class left out of this list gets no name here.
// SpriteRenderer and Slider are declared in platform/Image.h, which is why they have no include of
// their own.
void RegisterEngineTypes(ComponentRegistry& registry) {
    registry.Register<PhysicsBody>("PhysicsBody");
    registry.Register<BoxCollider>("BoxCollider");
    registry.Register<RectLayout>("RectLayout");
    registry.Register<Text>("Text");
    registry.Register<Image>("Image");
    registry.Register<SpriteRenderer>("SpriteRenderer");
    registry.Register<Slider>("Slider");
    registry.Register<Button>("Button");
    registry.Register<TouchArea>("TouchArea");
    registry.Register<Camera>("Camera");
    registry.Register<ParticleEffect>("ParticleEffect");
    registry.Register<Animation>("Animation");
    registry.Register<MeshShatter>("MeshShatter");
    registry.Register<Mesh>("Mesh");
    registry.Register<SoundSource>("SoundSource");
}

}  // namespace pb
