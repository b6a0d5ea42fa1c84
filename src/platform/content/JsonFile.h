#pragma once
// Reads one content file from `files` as JSON, without exceptions: a file that
// cannot be read or parsed adds one error naming where the text stops being valid.

#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/content/ContentSource.h"
#include "platform/content/FieldContext.h"

namespace pb {

bool ReadJsonFile(const ContentSource& files, const std::string& file, nlohmann::json& out,
                  std::vector<ContentError>& errors);

}  // namespace pb
