#pragma once

namespace pb {
class ComponentRegistry;
}

namespace pullback {

// Every behaviour of the game, by the name scene data uses. Each folder
// registers its own; this calls them all, after the engine's types.
void RegisterGameTypes(pb::ComponentRegistry& registry);

void RegisterBootTypes(pb::ComponentRegistry& registry);
void RegisterCarTypes(pb::ComponentRegistry& registry);
void RegisterWorldTypes(pb::ComponentRegistry& registry);
void RegisterScreenTypes(pb::ComponentRegistry& registry);
void RegisterChestTypes(pb::ComponentRegistry& registry);
void RegisterAudioTypes(pb::ComponentRegistry& registry);
void RegisterAdTypes(pb::ComponentRegistry& registry);

}  // namespace pullback
