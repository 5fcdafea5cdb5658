#pragma once
// Pictures: by asset name, from a file on disk, or a system symbol stand-in. Natural size in
// points whatever the proposal; resizable() takes the proposal; scaledToFit/Fill and
// aspectRatio keep the ratio. Template pictures (see Assets.hpp) and renderingTemplate() draw
// in the foreground colour. A missing picture takes its size (0 × 0 when not resizable) and
// draws nothing; it is logged once.

#include <QImage>
#include <string>

#include "platform/ui/core/Element.hpp"

namespace ui {

class Image : public Element {
  public:
    explicit Image(const std::string& assetName);  // Image("More_Rec")
    static Image file(const std::string& path);
    // A symbol of resources/assets/symbols, drawn in the foreground colour and sized by the font
    // (1.2 × its point size tall) unless resizable.
    static Image system(const std::string& symbolName);
    static Image fromQImage(const QImage& image, const std::string& name = {});

    Image resizable() const;
    Image scaledToFit() const;
    Image scaledToFill() const;
    Image aspectRatio(std::optional<double> ratio, ContentMode mode) const;
    Image renderingTemplate(bool asTemplate = true) const;

  private:
    Image() = default;
    Image withChange(const std::function<void(class ImageNode&)>& change) const;
};

}  // namespace ui
