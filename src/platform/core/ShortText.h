#pragma once
// A short text kept in place: up to kInPlace characters need no heap with any
// standard library (the browser build's strings keep only 10 in place), so a
// name copied in a frame (a sequence's, when it starts) costs nothing. A
// longer text is kept on the heap.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pb {

class ShortText {
  public:
    static constexpr std::size_t kInPlace = 31;

    ShortText() = default;
    explicit ShortText(std::string_view text) {
        if (text.size() <= kInPlace) {
            text.copy(inPlace_.data(), text.size());
            size_ = static_cast<std::uint8_t>(text.size());
        } else {
            longer_.assign(text);
            size_ = kLonger;
        }
    }

    std::string_view view() const {
        return size_ == kLonger ? std::string_view(longer_)
                                : std::string_view(inPlace_.data(), size_);
    }
    friend bool operator==(const ShortText& a, std::string_view b) { return a.view() == b; }

  private:
    static constexpr std::uint8_t kLonger = 0xff;
    std::array<char, kInPlace> inPlace_{};
    std::uint8_t size_ = 0;
    std::string longer_;
};

}  // namespace pb
