#pragma once
// The asset catalogue built into the program (Qt resources, from resources/):
//   ":/assets/colors.json"   {"Main-BG": {"light": "#RRGGBB", "dark": "#RRGGBB"}, ...}
//                            (also "#RRGGBBAA"; a colour without "dark" uses "light" in both)
//   ":/assets/images/<Name>.svg" or ".png"  — pictures by asset name.
//   ":/assets/images/<Name>.template.svg" or ".template.png" — a template picture: drawn in the
//                            foreground colour of its view (button icons that take a tint).
//   ":/assets/symbols/<name>.svg" — the stand-ins for system symbols (Image::system("photo")).
// The catalogue root can be replaced for tests with setRoot().

#include <QColor>
#include <QImage>
#include <QSizeF>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QSvgRenderer;

namespace ui {

enum class Appearance;

class Picture {
  public:
    Picture();
    virtual ~Picture() = default;
    virtual QSizeF size() const = 0;  // natural size in points
    virtual void draw(class QPainter& painter, const QRectF& target) const = 0;
    // Pictures of equal keys draw the same: a bitmap's key is its image's, another picture has
    // its own, never given to another.
    virtual std::uint64_t contentKey() const { return serial_; }
    bool isTemplate = false;

  private:
    std::uint64_t serial_;
};

class Assets {
  public:
    // The named colour, or none when the catalogue has no such name.
    static std::optional<QColor> color(const std::string& name, Appearance appearance);
    // A picture of the catalogue (cached); none when missing.
    static std::shared_ptr<const Picture> picture(const std::string& name);
    static std::shared_ptr<const Picture> symbol(const std::string& name);
    // A picture file on disk (JPEG, PNG, SVG); none when unreadable (logged).
    static std::shared_ptr<const Picture> file(const std::string& path);
    static std::shared_ptr<const Picture> image(const QImage& image);

    // Default ":/assets"; tests may point it at a folder ("/tmp/x") of the same layout.
    static void setRoot(const std::string& root);
    static void clearCache();
};

}  // namespace ui
