/*
 * Holds plain data components for pictures and for a value within a range, each giving out its
 * fields by name through a static Declare defined in UiComponents.cpp.
 */
#pragma once

#include <string>

#include "platform/Color.h"
#include "platform/Component.h"

namespace pb {

// An interface image; `fillAmount` 0..1 is its radial fill.
class Image : public Component {
  public:
    std::string sprite;
    float fillAmount = 1;
    Color color;
    static void Declare(Declaration<Image>& d);
};

class SpriteRenderer : public Component {
  public:
    std::string sprite;
    Color color;
    static void Declare(Declaration<SpriteRenderer>& d);
};

class Slider : public Component {
  public:
    // The defaults make a 0 to 1 range with the value at its lower end.
    float minValue = 0;
    float maxValue = 1;
    float value = 0;
    static void Declare(Declaration<Slider>& d);
};

}  // namespace pb
