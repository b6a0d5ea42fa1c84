#pragma once
// The content as the browser build ships it: every JSON file of the content
// folder as tools/pack-content.mjs packs it, compiled into the module (the
// source is written at build time), read from memory under "/content".

#include <cstddef>
#include <memory>

#include "platform/content/ContentSource.h"

namespace pb::web {

extern const MemoryContent::File kPackedFiles[];
extern const std::size_t kPackedFileCount;

inline constexpr const char* kPackedContentDir = "/content";

std::shared_ptr<const ContentSource> PackedContent();

}  // namespace pb::web
