/*
 * Turns an appearance into a QPalette for Qt widgets and applies it to a widget when needed. tones
 * picks one fixed set of nine colours per appearance, and appearancePalette spreads them over
 * every colour role in the active, inactive and disabled groups. followAppearance records on the
 * widget which appearance it last received, so that calling it again on a widget that already
 * matches leaves the widget alone.
 */
#include "platform/ui/drawing/Palette.hpp"

#include <QWidget>

namespace ui {

namespace {

// One appearance's base colours; appearancePalette derives every role from these nine, including
// the lighter and darker bevel shades.
struct Tones {
    QColor window, text, base, alternateBase, button, placeholder, disabled, accent, line;
};

// The system's grouped backgrounds, labels and fills, in each appearance.
Tones tones(Appearance appearance) {
    // Any appearance other than dark falls through to the light tones.
    if (appearance == Appearance::dark)
        return {QColor(28, 28, 30),    QColor(255, 255, 255), QColor(44, 44, 46),
                QColor(58, 58, 60),    QColor(58, 58, 60),    QColor(152, 152, 159),
                QColor(142, 142, 147), QColor(10, 132, 255),  QColor(84, 84, 88)};
    return {QColor(242, 242, 247), QColor(0, 0, 0),       QColor(255, 255, 255),
            QColor(242, 242, 247), QColor(229, 229, 234), QColor(110, 110, 115),
            QColor(142, 142, 147), QColor(0, 95, 204),    QColor(198, 198, 200)};
}

constexpr const char* kAppearanceProperty = "tallowmarkAppearance";

}  // namespace

QPalette appearancePalette(Appearance appearance) {
    Tones t = tones(appearance);
    QPalette palette;
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        // The three groups differ only in text and highlight: disabled text takes the disabled
        // tone, and a disabled selection takes the line colour instead of the accent. BrightText
        // keeps the normal text colour in every group.
        bool disabled = group == QPalette::Disabled;
        QColor text = disabled ? t.disabled : t.text;
        palette.setColor(group, QPalette::Window, t.window);
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Base, t.base);
        palette.setColor(group, QPalette::AlternateBase, t.alternateBase);
        palette.setColor(group, QPalette::Text, text);
        palette.setColor(group, QPalette::Button, t.button);
        palette.setColor(group, QPalette::ButtonText, text);
        palette.setColor(group, QPalette::BrightText, t.text);
        palette.setColor(group, QPalette::PlaceholderText, t.placeholder);
        palette.setColor(group, QPalette::ToolTipBase, t.base);
        palette.setColor(group, QPalette::ToolTipText, t.text);
        palette.setColor(group, QPalette::Highlight, disabled ? t.line : t.accent);
        palette.setColor(group, QPalette::HighlightedText, QColor(255, 255, 255));
        palette.setColor(group, QPalette::Link, t.accent);
        palette.setColor(group, QPalette::LinkVisited, t.accent);
        // QColor::lighter(130) brightens by a factor of 1.3 and darker(130) divides by it, so the
        // bevel roles follow the button and line tones in both appearances.
        palette.setColor(group, QPalette::Light, t.button.lighter(130));
        palette.setColor(group, QPalette::Midlight, t.button.lighter(115));
        palette.setColor(group, QPalette::Mid, t.line);
        palette.setColor(group, QPalette::Dark, t.line.darker(130));
        palette.setColor(group, QPalette::Shadow, QColor(0, 0, 0));
    }
    return palette;
}

void followAppearance(QWidget& widget) {
    int appearance = int(currentAppearance());
    // The last appearance applied is kept as a dynamic property. An invalid variant means the
    // widget never got one, so the first call always sets the palette.
    QVariant had = widget.property(kAppearanceProperty);
    // Returning here keeps Qt from replacing an already correct palette and passing it down to the
    // widget's children again.
    if (had.isValid() && had.toInt() == appearance)
        return;
    widget.setProperty(kAppearanceProperty, appearance);
    widget.setPalette(appearancePalette(currentAppearance()));
}

}  // namespace ui
