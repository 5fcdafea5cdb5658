#pragma once
// Fonts by family and point size. A family missing from the machine falls back to the system's
// sans-serif face at the same size; one point is one logical pixel.

#include <QFont>
#include <cmath>
#include <memory>
#include <string>

namespace ui {

enum class Weight { regular, medium, semibold, bold };

class Font {
  public:
    Font() = default;  // body: system sans-serif, 17 points
    static Font custom(const std::string& family, double points, Weight weight = Weight::regular);
    static Font system(double points, Weight weight = Weight::regular);
    static Font body() { return system(17); }

    Font weight(Weight weight) const;
    Font bold() const { return weight(Weight::bold); }

    const std::string& family() const { return family_; }  // "" = system face
    double points() const { return points_; }
    // The Qt font actually used (cached; the fallback applied).
    const QFont& qfont() const;
    bool operator==(const Font& other) const {
        return family_ == other.family_ && points_ == other.points_ && weight_ == other.weight_;
    }

  private:
    std::string family_;
    double points_ = 17;
    Weight weight_ = Weight::regular;
    mutable std::shared_ptr<QFont> resolved_;
};

}  // namespace ui
