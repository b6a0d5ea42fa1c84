#include "WebStore.h"

#include <nlohmann/json.hpp>

namespace pb::web {

void WebStore::SetInt(std::string_view key, std::int32_t value) {
    if (values_.HasKey(key) && values_.GetInt(key) == value) {
        return;
    }
    values_.SetInt(key, value);
    dirty_ = true;
}

void WebStore::EndFrame() {
    if (!dirty_) {
        return;
    }
    dirty_ = false;
    changed_ = true;
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, value] : values_.Snapshot()) {
        object[key] = value;
    }
    json_ = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool WebStore::TakeChange() {
    bool changed = changed_;
    changed_ = false;
    return changed;
}

}  // namespace pb::web
