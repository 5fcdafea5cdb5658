#pragma once
// Fills the space it is given with one colour inside an outline whose corners are rounded each
// by its own radius (a caption strip flush with the bottom of a rounded picture).

#include <QPainterPath>
#include <QRectF>

#include "platform/ui/core/Color.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

class RoundedCorners : public ui::View {
  public:
    RoundedCorners(ui::Color color, double tl, double tr, double bl, double br)
        : color(color), tl(tl), tr(tr), bl(bl), br(br) {}

    ui::Element body() override;

    // The outline in a w × h box; each radius cut to half the width and half the height.
    static QPainterPath outline(double w, double h, double tl, double tr, double bl, double br);

    ui::Color color;
    double tl, tr, bl, br;
};

}  // namespace tallowmark
