/*
 * Makes a new in-memory content source over the packed table per call.
 */
#include "PackedContent.h"

namespace pb::web {

std::shared_ptr<const ContentSource> PackedContent() {
    return std::make_shared<MemoryContent>(kPackedContentDir, kPackedFiles, kPackedFileCount);
}

}  // namespace pb::web
