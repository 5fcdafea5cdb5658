/*
 * Loads named colours and pictures from a catalogue folder and hands them out as shared, cached
 * objects. Colours are read from one JSON file on the first colour lookup. Pictures are found by
 * trying file suffixes in a fixed order, and every result is cached under its folder and name,
 * including misses. An SVG picture renders to an image once per pixel size, while a bitmap draws
 * its decoded image directly. Files named by a full path have their own cache, checked against the
 * file's modification time and size. setRoot and clearCache empty the catalogue's caches, so later
 * lookups read from disk again.
 */
#include "platform/ui/drawing/Assets.hpp"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QSvgRenderer>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>

#include "platform/foundation/Log.hpp"
#include "platform/ui/core/Color.hpp"
#include "platform/ui/detail/DevicePixels.hpp"

namespace ui {

Picture::Picture() {
    // Keys of bitmaps are their images' (Qt's own numbering); these count down from the top so
    // that the two never meet.
    static std::atomic<std::uint64_t> lastSerial{~std::uint64_t(0)};
    // fetch_sub is atomic and returns the value before the subtraction, so the first picture gets
    // the largest value and pictures made on two threads never share one.
    serial_ = lastSerial.fetch_sub(1);
}

namespace {

// Drawn once for each size in pixels it is shown at, and from then on copied: rendering the
// vector paths again for every frame costs far more than drawing the picture made of them.
class SvgPicture : public Picture {
  public:
    explicit SvgPicture(const QString& path) : renderer_(path) {}
    // loadFile discards a picture whose file the renderer could not parse, so a handed-out
    // SvgPicture is always valid.
    bool valid() const { return renderer_.isValid(); }
    QSizeF size() const override { return renderer_.defaultSize(); }
    void draw(QPainter& painter, const QRectF& target) const override {
        const QTransform& toDevice = painter.deviceTransform();
        // The pixel size is the target in points times the device scale on each axis: a 24 × 24
        // target under a scale of 2 gives 48 × 48 pixels.
        QSize pixels = QSizeF(target.width() * std::abs(toDevice.m11()),
                              target.height() * std::abs(toDevice.m22()))
                           .toSize();
        // A turned device, an empty size or more than 1 << 20 pixels draws the vectors straight to
        // the painter and keeps nothing: 1024 × 1024 is still kept, but 1025 × 1024 is not.
        if (toDevice.isRotating() || pixels.isEmpty() ||
            std::int64_t(pixels.width()) * pixels.height() > kLargestKept) {
            // render is not a const member of QSvgRenderer, while draw is.
            const_cast<QSvgRenderer&>(renderer_).render(&painter, target);
            return;
        }
        painter.save();
        // Only a translation with a positive scale maps the target onto whole device pixels; a
        // mirrored scale takes the other branch and stretches the kept render into the target.
        if (toDevice.type() <= QTransform::TxScale && toDevice.m11() > 0 && toDevice.m22() > 0) {
            // Copied pixel for pixel: drawn to the target as laid out, it would be stretched by
            // the fraction of a pixel its size was rounded by, softening its edges.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            copyToDevicePixel(painter, toDevice.map(target.topLeft()).toPoint(), rendered(pixels));
        } else {
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, rendered(pixels));
        }
        painter.restore();
    }

  private:
    static constexpr std::int64_t kLargestKept = 1 << 20;  // pixels
    static constexpr std::size_t kMostSizes = 8;

    QImage rendered(QSize pixels) const {
        // Lookup, dropping and rendering all run under the lock, so two threads asking for the
        // same new size render it only once.
        std::lock_guard lock(mutex_);
        std::pair<int, int> key{pixels.width(), pixels.height()};
        auto found = renders_.find(key);
        if (found != renders_.end())
            return found->second;
        // When a ninth distinct size is asked for, all eight kept renders are dropped together,
        // not just the oldest.
        if (renders_.size() >= kMostSizes)
            renders_.clear();
        QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter offscreen(&image);
            offscreen.setRenderHint(QPainter::Antialiasing);
            const_cast<QSvgRenderer&>(renderer_).render(&offscreen, QRectF(image.rect()));
        }
        return renders_.emplace(key, std::move(image)).first->second;
    }

    QSvgRenderer renderer_;
    mutable std::mutex mutex_;  // pictures are shared by every thread that draws
    mutable std::map<std::pair<int, int>, QImage> renders_;
};

class BitmapPicture : public Picture {
  public:
    explicit BitmapPicture(QImage image) : image_(std::move(image)) {}
    // Pictures made from the same Qt image share this key, so their drawings sign alike.
    std::uint64_t contentKey() const override { return std::uint64_t(image_.cacheKey()); }
    QSizeF size() const override {
        // Points are pixels divided by the image's density, never by less than 1: a 200 × 100
        // image of ratio 2 is 100 × 50 points.
        return QSizeF(image_.size()) / std::max(1.0, image_.devicePixelRatio());
    }
    void draw(QPainter& painter, const QRectF& target) const override {
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, image_);
        painter.restore();
    }

  private:
    QImage image_;
};

// Process-wide state behind every catalogue lookup; a null entry in pictures records a name
// already searched for and not found.
struct Catalogue {
    std::string root = ":/assets";
    bool colorsLoaded = false;
    std::map<std::string, std::pair<QColor, QColor>> colors;  // light, dark
    std::map<std::string, std::shared_ptr<const Picture>> pictures;
};

Catalogue& catalogue() {
    static Catalogue instance;
    return instance;
}

QColor parseHex(const QString& text) {
    // "#RRGGBBAA" is reordered to "#AARRGGBB" because Qt reads eight digits as ARGB: "#11223344"
    // becomes "#44112233".
    if (text.size() == 9 && text.startsWith('#'))
        return QColor("#" + text.mid(7, 2) + text.mid(1, 6));
    return QColor(text);
}

void loadColors() {
    auto& c = catalogue();
    // Set before reading, so a missing or malformed file is reported once and is not retried on
    // every lookup until clearCache.
    c.colorsLoaded = true;
    QFile file(QString::fromStdString(c.root + "/colors.json"));
    if (!file.open(QIODevice::ReadOnly)) {
        foundation::logError("colour catalogue " + c.root + "/colors.json", "cannot be opened");
        return;
    }
    QJsonParseError error;
    auto document = QJsonDocument::fromJson(file.readAll(), &error);
    // A file that is not a JSON object leaves the catalogue empty, and every colour lookup then
    // returns none.
    if (!document.isObject()) {
        foundation::logError("colour catalogue", error.errorString().toStdString());
        return;
    }
    auto object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        auto entry = it.value().toObject();
        QColor light = parseHex(entry.value("light").toString());
        QColor dark = entry.contains("dark") ? parseHex(entry.value("dark").toString()) : light;
        // An entry whose light or dark text does not parse is logged and skipped, while the other
        // entries still load.
        if (!light.isValid() || !dark.isValid()) {
            foundation::logError("colour asset \"" + it.key().toStdString() + "\"",
                                 "has an invalid value; left out");
            continue;
        }
        c.colors[it.key().toStdString()] = {light, dark};
    }
}

std::shared_ptr<const Picture> loadFile(const QString& path, bool isTemplate) {
    std::shared_ptr<Picture> picture;
    // The extension alone decides how the file is read, in any letter case.
    if (path.endsWith(".svg", Qt::CaseInsensitive)) {
        auto svg = std::make_shared<SvgPicture>(path);
        if (!svg->valid())
            return nullptr;
        picture = svg;
    } else {
        QImageReader reader(path);
        // Applies the orientation stored in the file, so a turned photo is read upright and
        // reports its upright size.
        reader.setAutoTransform(true);
        QImage image = reader.read();
        if (image.isNull())
            return nullptr;
        picture = std::make_shared<BitmapPicture>(std::move(image));
    }
    // Set while the picture is still mutable, before it is returned as const.
    picture->isTemplate = isTemplate;
    return picture;
}

std::shared_ptr<const Picture> lookUp(const std::string& folder, const std::string& name) {
    auto& c = catalogue();
    std::string key = folder + "/" + name;
    auto it = c.pictures.find(key);
    // A cached null also counts as a hit, so a missing asset is searched for and logged only once
    // until clearCache.
    if (it != c.pictures.end())
        return it->second;
    std::shared_ptr<const Picture> found;
    // A name that is empty, holds a slash, or is "." or ".." never becomes a path, so a lookup
    // stays inside its folder.
    bool bad = name.empty() || name.find('/') != std::string::npos || name == "." || name == "..";
    if (!bad) {
        // Tried in this order, SVG before PNG and plain before template; a file that exists but
        // fails to load falls through to the next suffix.
        const char* suffixes[] = {".svg", ".png", ".template.svg", ".template.png"};
        for (const char* suffix : suffixes) {
            QString path = QString::fromStdString(c.root + "/" + folder + "/" + name + suffix);
            if (!QFileInfo::exists(path))
                continue;
            found = loadFile(path, std::string(suffix).find("template") != std::string::npos);
            if (found)
                break;
        }
    }
    // An empty name is cached as missing without a log line.
    if (!found && !name.empty())
        foundation::logError("picture asset \"" + name + "\"", "missing from the catalogue");
    c.pictures[key] = found;
    return found;
}

}  // namespace

std::optional<QColor> Assets::color(const std::string& name, Appearance appearance) {
    auto& c = catalogue();
    if (!c.colorsLoaded)
        loadColors();
    auto it = c.colors.find(name);
    if (it == c.colors.end())
        return std::nullopt;
    // Any appearance other than dark reads the light colour.
    return appearance == Appearance::dark ? it->second.second : it->second.first;
}

std::shared_ptr<const Picture> Assets::picture(const std::string& name) {
    return lookUp("images", name);
}

std::shared_ptr<const Picture> Assets::symbol(const std::string& name) {
    return lookUp("symbols", name);
}

// Pictures from disk are decoded once per path and modification time; rows rebuild often.
std::shared_ptr<const Picture> Assets::file(const std::string& path) {
    struct Entry {
        QDateTime modified;
        qint64 size;
        std::shared_ptr<const Picture> picture;
    };
    static std::map<std::string, Entry> cache;
    static std::deque<std::string> order;
    const std::size_t limit = 64;
    QFileInfo info(QString::fromStdString(path));
    QDateTime modified = info.lastModified();
    auto it = cache.find(path);
    // A hit needs both the modification time and the size to match; otherwise the file is decoded
    // again and its entry replaced.
    if (it != cache.end() && it->second.modified == modified && it->second.size == info.size())
        return it->second.picture;
    auto picture = loadFile(QString::fromStdString(path), false);
    // Failures are not cached, so each call for an unreadable path tries again and logs again.
    if (!picture) {
        foundation::logError("picture file " + path, "unreadable");
        return nullptr;
    }
    // Only a path seen for the first time joins the queue, and the 65th such path evicts the
    // earliest one added, however recently it was used.
    if (it == cache.end()) {
        order.push_back(path);
        if (order.size() > limit) {
            cache.erase(order.front());
            order.pop_front();
        }
    }
    cache[path] = {modified, info.size(), picture};
    return picture;
}

std::shared_ptr<const Picture> Assets::image(const QImage& image) {
    if (image.isNull())
        return nullptr;
    // Not cached: each call makes a new picture, but its key follows the image, so equal images
    // sign alike.
    return std::make_shared<BitmapPicture>(image);
}

void Assets::setRoot(const std::string& root) {
    catalogue().root = root;
    // Drops the pictures and colours read from the previous root; the cache of Assets::file is
    // kept.
    clearCache();
}

void Assets::clearCache() {
    auto& c = catalogue();
    c.colorsLoaded = false;
    c.colors.clear();
    c.pictures.clear();
}

}  // namespace ui
