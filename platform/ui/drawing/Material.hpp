#pragma once
// Materials: a frosted layer that blurs whatever is drawn behind it and tints it for the
// appearance. As a view it fills its proposal, like a colour; usually a background:
//     picture.frame(200, 200).background(Material::ultraThin()).clipShape(RoundedRectangle(10))
// What is "behind" is what the window has drawn before it, below and around it.

#include "platform/ui/core/Color.hpp"

namespace ui {

class Element;

class Material {
  public:
    static Material ultraThin();
    static Material thin();
    static Material regular();
    static Material thick();

    double blurRadius() const { return blurRadius_; }  // points (standard deviation)
    QColor tint() const;                               // for the current appearance

    operator Element() const;

  private:
    Material(double blurRadius, double lightAlpha, double darkAlpha)
        : blurRadius_(blurRadius), lightAlpha_(lightAlpha), darkAlpha_(darkAlpha) {}
    double blurRadius_;
    double lightAlpha_, darkAlpha_;
};

}  // namespace ui
