#pragma once
// Every component type the scene data may name. Engine types and game types
// are registered once at start-up; the loader, cloner and validator all go
// through the same declarations.

#include <deque>
#include <string_view>
#include <typeindex>

#include "platform/content/Declaration.h"

namespace pb {

class ComponentRegistry {
  public:
    template <class T>
    TypeInfo& Register(std::string name) {
        TypeInfo& info = Add(
            std::move(name), typeid(T), std::is_base_of_v<Behaviour, T>, sizeof(T),
            [] { return std::unique_ptr<Component>(std::make_unique<T>()); },
            [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; });
        if constexpr (std::is_base_of_v<Behaviour, T>) {
            using Hook = void (Behaviour::*)();
            info.ticks = !std::is_same_v<decltype(&T::Tick), Hook>;
            info.physicsTicks = !std::is_same_v<decltype(&T::PhysicsTick), Hook>;
        }
        if constexpr (requires(Declaration<T> & d) { T::Declare(d); }) {
            const std::unique_ptr<Component> probe = info.create();
            Declaration<T> declaration(info, static_cast<const T&>(*probe));
            T::Declare(declaration);
        }
        return info;
    }
    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    const std::deque<TypeInfo>& types() const { return types_; }

  private:
    // The part of Register that does not depend on the type.
    TypeInfo& Add(std::string name, std::type_index cppType, bool isBehaviour, std::size_t size,
                  std::unique_ptr<Component> (*create)(), bool (*isInstance)(const Component&));

    std::deque<TypeInfo> types_;  // deque: TypeInfo addresses stay put
};

// The engine's own component types.
void RegisterEngineTypes(ComponentRegistry& registry);

}  // namespace pb
