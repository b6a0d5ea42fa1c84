/*
 * Ties the names that scene data uses to the component classes included here. FieldCodec.cpp
 * searches such a registry by name for the type after '#' in a reference, and by C++ type for the
 * class that a field wants.
 */
#include "platform/content/ComponentRegistry.h"
#include "platform/effects/Animation.h"
#include "platform/effects/Mesh.h"
#include "platform/effects/MeshShatter.h"
#include "platform/effects/ParticleEffect.h"
#include "platform/effects/SoundSource.h"
#include "platform/input/Camera.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectLayout.h"
#include "platform/ui/Slider.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "platform/ui/TouchArea.h"

namespace pb {

// Call this before loading data that names these types, or a reference to one is reported as an
// unknown component type. The quoted name is what data spells, as in "@path#Text", so renaming one
// breaks the data that uses it.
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
