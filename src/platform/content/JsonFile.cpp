#include "platform/content/JsonFile.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace pb {

namespace {

using nlohmann::json;

// Finds where a JSON text stops being valid.
struct ErrorLocator : nlohmann::json_sax<json> {
    std::size_t position = 0;
    std::string token;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return true; }
    bool key(string_t&) override { return true; }
    bool end_object() override { return true; }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t pos, const std::string& last,
                     const nlohmann::detail::exception&) override {
        position = pos;
        token = last;
        return false;
    }
};

std::string LineColumn(const std::string& text, std::size_t position) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i + 1 < position && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

}  // namespace

bool ReadJsonFile(const std::string& file, json& out, std::vector<ContentError>& errors) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        errors.push_back({file, "", "cannot be read"});
        return false;
    }
    std::stringstream buffer;
    buffer << in.rdbuf();
    std::string text = buffer.str();
    out = json::parse(text, nullptr, false);
    if (out.is_discarded()) {
        ErrorLocator locator;
        json::sax_parse(text, &locator);
        errors.push_back({file, "",
                          "is not valid JSON: near " + LineColumn(text, locator.position) +
                              " (at '" + locator.token + "')"});
        return false;
    }
    return true;
}

}  // namespace pb
