#pragma once
// Small numbers for the names the render state repeats every frame (shapes,
// effects, skies). A new name is told to the page once, as an event.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "EventQueue.h"

namespace pb::web {

class NameTable {
  public:
    explicit NameTable(EventQueue& events) : events_(events) {}
    // The name's number; the first time, the page is told of it.
    std::int32_t Id(std::string_view name);

  private:
    EventQueue& events_;
    std::vector<std::string> names_;  // a handful: a linear search beats hashing
};

}  // namespace pb::web
