#pragma once

#include <string>

#include "platform/core/Component.h"

namespace pb {

// A text label. Writes go through SetText so front ends and the trace see them.
class Text final : public Component {
  public:
    const std::string& text() const { return text_; }
    void SetText(std::string text);
    float fontSize = 48;
    static void Declare(Declaration<Text>& d);

  private:
    std::string text_;
};

}  // namespace pb
