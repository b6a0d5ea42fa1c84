#include "WebStore.h"

#include <algorithm>
#include <charconv>

#include <nlohmann/json.hpp>

namespace pb::web {

void WebStore::SetInt(std::string_view key, std::int32_t value) {
    if (values_.HasKey(key) && values_.GetInt(key) == value) {
        return;
    }
    values_.SetInt(key, value);
    dirty_ = true;
}

namespace {

// Keys the game writes are plain ASCII names; anything else goes through the
// JSON library, which also mends invalid UTF-8.
bool PlainKey(std::string_view key) {
    return std::all_of(key.begin(), key.end(),
                       [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
}

}  // namespace

void WebStore::EndFrame() {
    if (!dirty_) {
        return;
    }
    dirty_ = false;
    changed_ = true;
    const MemoryProgressStore::Values& values = values_.values();
    if (!std::all_of(values.begin(), values.end(),
                     [](const auto& entry) { return PlainKey(entry.first); })) {
        nlohmann::json object = nlohmann::json::object();
        for (const auto& [key, value] : values) {
            object[key] = value;
        }
        json_ = object.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        return;
    }
    // Written into the buffer of the last record: a save in play allocates nothing.
    json_.clear();
    json_ += '{';
    for (const auto& [key, value] : values) {
        if (json_.size() > 1) {
            json_ += ',';
        }
        json_ += '"';
        json_ += key;
        json_ += "\":";
        char number[12];
        const auto end = std::to_chars(number, number + sizeof number, value).ptr;
        json_.append(number, end);
    }
    json_ += '}';
}

bool WebStore::TakeChange() {
    bool changed = changed_;
    changed_ = false;
    return changed;
}

}  // namespace pb::web
