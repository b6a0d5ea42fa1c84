#include "platform/content/JsonFile.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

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

// Content is read by recursive code and may come from anywhere: before it is
// parsed for real, one flat pass refuses what would exhaust the stack or the
// time of a load.
constexpr std::size_t kMaxDepth = 64;
constexpr std::size_t kMaxItems = 100000;        // in one array or object
constexpr std::size_t kMaxFileBytes = 32 << 20;  // far above any real scene

class JsonGuard : public nlohmann::json_sax<json> {
  public:
    std::string problem;  // empty while all is well
    std::string where;    // JSON pointer of the problem

    bool null() override { return Value(); }
    bool boolean(bool) override { return Value(); }
    bool number_integer(number_integer_t) override { return Value(); }
    bool number_unsigned(number_unsigned_t) override { return Value(); }
    bool number_float(number_float_t v, const string_t& text) override {
        if (!std::isfinite(v)) {
            return Fail("the number " + text + " is too large");
        }
        return Value();
    }
    bool string(string_t&) override { return Value(); }
    bool binary(binary_t&) override { return Value(); }
    bool start_object(std::size_t) override { return Open(false); }
    bool key(string_t& k) override {
        frames_.back().key = k;
        return ++frames_.back().count <= kMaxItems ||
               Fail("more than " + std::to_string(kMaxItems) + " keys in one object");
    }
    bool end_object() override { return Close(); }
    bool start_array(std::size_t) override { return Open(true); }
    bool end_array() override { return Close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
        return false;  // reported by the real parse
    }

  private:
    struct Frame {
        bool array;
        std::size_t count = 0;
        std::string key;
    };
    // A value inside an array is the next item; inside an object its key counted it.
    bool Value() {
        if (!frames_.empty() && frames_.back().array && ++frames_.back().count > kMaxItems) {
            return Fail("more than " + std::to_string(kMaxItems) + " items in one list");
        }
        return true;
    }
    bool Open(bool array) {
        if (!Value()) {
            return false;
        }
        if (frames_.size() >= kMaxDepth) {
            return Fail("nested deeper than " + std::to_string(kMaxDepth) + " levels");
        }
        frames_.push_back({array, 0, {}});
        return true;
    }
    bool Close() {
        frames_.pop_back();
        return true;
    }
    bool Fail(std::string message) {
        problem = std::move(message);
        for (const Frame& f : frames_) {
            where += "/" + (f.array ? std::to_string(f.count - 1) : f.key);
        }
        return false;
    }
    std::vector<Frame> frames_;
};

std::string LineColumn(std::string_view text, std::size_t position) {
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

bool ReadJsonFile(const ContentSource& files, const std::string& file, json& out,
                  std::vector<ContentError>& errors) {
    std::string buffer;
    std::string_view text;
    const ContentSource::Outcome read = files.Read(file, kMaxFileBytes, buffer, text);
    if (read == ContentSource::Outcome::TooLarge) {
        errors.push_back(
            {file, "", "is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB"});
        return false;
    }
    if (read != ContentSource::Outcome::Read) {
        errors.push_back({file, "", "cannot be read"});
        return false;
    }
    JsonGuard guard;
    json::sax_parse(text, &guard);
    if (!guard.problem.empty()) {
        errors.push_back({file, guard.where, guard.problem});
        return false;
    }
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
