#pragma once
// What a front end (the `pullback` trace, a web page) is told of as it
// happens. Every method has an empty default.

#include <string_view>

#include "platform/core/Math.h"

namespace pb {

class MeshShatter;
class SceneObject;
class SoundSource;
class Text;

class WorldObserver {
  public:
    virtual ~WorldObserver() = default;
    virtual void SceneLoaded(int /*index*/, std::string_view /*name*/) {}
    // An object with a layout (an interface object) was shown or hidden.
    virtual void UiActiveChanged(const SceneObject& /*object*/, bool /*active*/) {}
    virtual void TextChanged(const Text& /*text*/) {}
    virtual void SoundChanged(const SoundSource& /*source*/, bool /*playing*/) {}
    virtual void Spawned(const SceneObject& /*source*/, const SceneObject& /*copy*/) {}
    // A trigger contact began, told once per pair before either side's ZoneEnter.
    virtual void ZoneContactBegan(const SceneObject& /*a*/, const SceneObject& /*b*/) {}
    // A mesh broke into pieces ("Explode"); its object is often destroyed in the same frame,
    // so this is the moment to read where it was.
    virtual void MeshShattered(const MeshShatter& /*shatter*/) {}
};

}  // namespace pb
