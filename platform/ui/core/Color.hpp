#pragma once
// Colours: fixed RGBA values, or names from the asset catalogue resolved for the current
// appearance (light or dark) when drawn.

#include <QColor>
#include <optional>
#include <string>

namespace ui {

class Element;

enum class Appearance { light, dark };

class Color {
  public:
    Color() = default;  // clear
    Color(QColor rgba) : rgba_(rgba) {}
    static Color rgb(int r, int g, int b, double alpha = 1.0);
    static Color hex(const std::string& text);  // "#RRGGBB" or "#RRGGBBAA"; invalid → clear, logged
    // A colour asset; a missing name draws clear and is logged once.
    static Color named(const std::string& name);

    static Color clear();
    static Color black();
    static Color white();
    static Color gray();   // the platform's system grey
    static Color label();  // primary text: black in light, white in dark
    static Color secondaryLabel();

    Color opacity(double alpha) const;

    // The concrete colour for the current appearance.
    QColor resolve() const;
    const std::string& name() const { return name_; }
    bool isNamed() const { return !name_.empty(); }
    bool operator==(const Color&) const = default;

    // A Color is also a view filling its proposal (see Fill in Shape.hpp).
    operator Element() const;

  private:
    QColor rgba_ = QColor(0, 0, 0, 0);
    std::string name_;
    double alpha_ = 1.0;
};

// The appearance colours resolve for; the application follows the desktop, tests set it.
Appearance currentAppearance();
void setAppearance(Appearance appearance);

}  // namespace ui
