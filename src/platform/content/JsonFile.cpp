#include "platform/content/JsonFile.h"

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace pb {

namespace {

using nlohmann::json;

// Content is read by recursive code and may come from anywhere: the parse
// refuses what would exhaust the stack or the time of a load, at the first
// value that goes too far, and builds the document only from what passed.
constexpr std::size_t kMaxDepth = 64;
constexpr std::size_t kMaxItems = 100000;        // in one array or object
constexpr std::size_t kMaxFileBytes = 32 << 20;  // far above any real scene

// One pass over the text does all of it (in the browser each parser
// nlohmann instantiates is code shipped): the limits, the document (built by
// nlohmann's own builder, as json::parse builds it), and where the text
// stops being valid JSON.
class GuardedParse {
  public:
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    explicit GuardedParse(json& document) : dom_(document, false) {}

    std::string problem;   // a limit passed: its message; empty while all is well
    std::string where;     // JSON pointer of the problem
    bool invalid = false;  // not JSON: where and at what
    std::size_t position = 0;
    std::string token;

    bool null() { return Value() && dom_.null(); }
    bool boolean(bool v) { return Value() && dom_.boolean(v); }
    bool number_integer(number_integer_t v) { return Value() && dom_.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return Value() && dom_.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& text) {
        if (!std::isfinite(v)) {
            return Fail("the number " + text + " is too large");
        }
        return Value() && dom_.number_float(v, text);
    }
    bool string(string_t& v) { return Value() && dom_.string(v); }
    bool binary(binary_t& v) { return Value() && dom_.binary(v); }
    bool start_object(std::size_t n) { return Open(false) && dom_.start_object(n); }
    bool key(string_t& k) {
        frames_.back().key = k;
        if (++frames_.back().count > kMaxItems) {
            return Fail("more than " + std::to_string(kMaxItems) + " keys in one object");
        }
        return dom_.key(k);
    }
    bool end_object() { return Close() && dom_.end_object(); }
    bool start_array(std::size_t n) { return Open(true) && dom_.start_array(n); }
    bool end_array() { return Close() && dom_.end_array(); }
    bool parse_error(std::size_t at, const std::string& last, const json::exception&) {
        invalid = true;
        position = at;
        token = last;
        return false;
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
    nlohmann::detail::json_sax_dom_parser<json> dom_;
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
    json document;
    GuardedParse parse(document);
    if (json::sax_parse(text, &parse)) {
        out = std::move(document);
        return true;
    }
    if (!parse.invalid) {
        errors.push_back({file, parse.where, parse.problem});
        return false;
    }
    out = json(json::value_t::discarded);
    errors.push_back({file, "",
                      "is not valid JSON: near " + LineColumn(text, parse.position) + " (at '" +
                          parse.token + "')"});
    return false;
}

}  // namespace pb
