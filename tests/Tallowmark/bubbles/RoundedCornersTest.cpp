/*
 * Checks RoundedCorners::outline, the path of a rectangle whose four corners each take their own
 * radius, and the RoundedCorners view, which fills the space it is given with one colour inside
 * that outline. filled paints the path black on a transparent picture, and inside counts a pixel
 * as filled when its alpha is above half. That way each corner case can be checked at its
 * outermost pixel.
 */
#include "Tallowmark/bubbles/RoundedCorners.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "platform/ui/testing/TestHost.hpp"

namespace {

// Fills the outline into a w × h picture, antialiasing off, so pixels are plainly in or out.
QImage filled(double w, double h, double tl, double tr, double bl, double br) {
    QImage image(int(w), int(h), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // A new QPainter draws shapes without antialiasing, so edge pixels come out fully in or fully
    // out.
    painter.fillPath(tallowmark::RoundedCorners::outline(w, h, tl, tr, bl, br), Qt::black);
    return image;
}

bool inside(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y)) > 128;
}

TEST(RoundedCorners, EachCornerFollowsItsOwnRadius) {
    struct Case {
        const char* what;
        double w, h, tl, tr, bl, br;
        bool topLeft, topRight, bottomLeft, bottomRight;  // whether the corner pixel is filled
    };
    const Case cases[] = {
        {"all square", 200, 30, 0, 0, 0, 0, true, true, true, true},
        {"caption strip", 200, 30, 0, 0, 10, 10, true, true, false, false},
        {"only top right", 200, 30, 0, 10, 0, 0, true, false, true, true},
        {"all round", 60, 60, 20, 20, 20, 20, false, false, false, false},
    };
    for (const Case& c : cases) {
        QImage image = filled(c.w, c.h, c.tl, c.tr, c.bl, c.br);
        // The last pixel column and row, where a rounded corner leaves the pixel unfilled.
        int right = int(c.w) - 1, bottom = int(c.h) - 1;
        EXPECT_EQ(inside(image, 0, 0), c.topLeft) << c.what;
        EXPECT_EQ(inside(image, right, 0), c.topRight) << c.what;
        EXPECT_EQ(inside(image, 0, bottom), c.bottomLeft) << c.what;
        EXPECT_EQ(inside(image, right, bottom), c.bottomRight) << c.what;
        // The centre is filled in every case, so a path that draws nothing cannot pass.
        EXPECT_TRUE(inside(image, int(c.w / 2), int(c.h / 2))) << c.what;
    }
}

TEST(RoundedCorners, RadiusIsCutToHalfTheShorterSide) {
    // Radius 40 on 60 × 30 becomes 15: the path is a stadium, filled at the middle of each end.
    QPainterPath path = tallowmark::RoundedCorners::outline(60, 30, 40, 40, 40, 40);
    EXPECT_TRUE(path.contains(QPointF(1, 15)));
    EXPECT_TRUE(path.contains(QPointF(59, 15)));
    // (2, 2) lies outside the top-left corner's arc of radius 15, centred at (15, 15): it is about
    // 18.4 from that centre.
    EXPECT_FALSE(path.contains(QPointF(2, 2)));
    EXPECT_NEAR(path.boundingRect().width(), 60, 0.01);
    EXPECT_NEAR(path.boundingRect().height(), 30, 0.01);
}

TEST(RoundedCorners, ZeroSizeDrawsNothing) {
    QPainterPath path = tallowmark::RoundedCorners::outline(0, 0, 10, 10, 10, 10);
    EXPECT_TRUE(path.boundingRect().isEmpty());
}

TEST(RoundedCorners, FillsTheSpaceOfferedWithItsColour) {
    ui::TestHost host(QSizeF(200, 30), {});
    // The colour comes first, then the top-left, top-right, bottom-left and bottom-right radii, in
    // the order outline takes them.
    host.show<tallowmark::RoundedCorners>(ui::Color::rgb(255, 0, 0), 0, 0, 10, 10);
    QImage shot = host.snapshot();
    EXPECT_EQ(QColor(shot.pixel(100, 15)), QColor(255, 0, 0));
    EXPECT_EQ(QColor(shot.pixel(0, 0)), QColor(255, 0, 0));
    EXPECT_NE(QColor(shot.pixel(0, 29)), QColor(255, 0, 0));  // rounded bottom-left corner
}

}  // namespace
