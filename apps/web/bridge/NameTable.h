#pragma once
// Small numbers for the names the render state repeats every frame (shapes,
// effects, skies). A new name is told to the page once, as an event. The
// table keeps its own copy of each name's text, in room made at the start,
// so a name first met in play (a sky the game picks, the shape of a first
// copy) costs no heap.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "EventQueue.h"

namespace pb::web {

class NameTable {
  public:
    explicit NameTable(EventQueue& events) : events_(events) {
        texts_.reserve(2048);
        names_.reserve(64);
    }
    // The name's number; the first time, the page is told of it.
    std::int32_t Id(std::string_view name);
    std::string_view Text(std::int32_t id) const;

  private:
    struct Span {
        std::uint32_t offset;
        std::uint32_t size;
    };
    EventQueue& events_;
    std::string texts_;
    std::vector<Span> names_;  // a handful: a linear search beats hashing
};

}  // namespace pb::web
