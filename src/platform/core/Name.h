#pragma once
// A text that many objects share: an object's name or tag, the name of an
// effect or a shape. Each distinct text is kept once, for the whole program,
// and a Name is a pointer to it, so copying a template copies no text (and
// never touches the heap, whatever the length: the browser build's strings
// keep only 10 characters in place). The table only grows, by the distinct
// texts that content and code use; making a Name of a text seen before takes
// a look-up and no memory.

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/core/SameText.h"

namespace pb {

class Name {
  public:
    // Implicit: wherever a text is given for a name, the text is the name.
    Name();
    Name(std::string_view text);
    Name(const char* text) : Name(std::string_view(text)) {}
    Name(const std::string& text) : Name(std::string_view(text)) {}

    const std::string& str() const { return *text_; }
    operator const std::string&() const { return *text_; }
    operator std::string_view() const { return *text_; }
    const char* c_str() const { return text_->c_str(); }
    bool empty() const { return text_->empty(); }
    std::size_t size() const { return text_->size(); }

    friend bool operator==(Name a, Name b) { return a.text_ == b.text_; }
    friend bool operator==(Name a, std::string_view b) { return SameText(*a.text_, b); }
    friend bool operator==(Name a, const char* b) { return SameText(*a.text_, b); }
    friend bool operator==(Name a, const std::string& b) { return SameText(*a.text_, b); }
    friend std::strong_ordering operator<=>(Name a, Name b) {
        return a.text_->compare(*b.text_) <=> 0;  // libc++ 14 has no <=> of strings
    }

  private:
    const std::string* text_;
};

}  // namespace pb
