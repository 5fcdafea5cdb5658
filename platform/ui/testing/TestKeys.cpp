/*
 * Sends one key press and release, marked spontaneous, to the focused widget when it lies in the
 * host's window, or else to the window itself, then pumps the host.
 */
#include "platform/ui/testing/TestKeys.hpp"

#include <QtTest/qtestspontaneevent.h>
#include <QApplication>
#include <QKeyEvent>

namespace ui {

void pressKey(TestHost& host, int qtKey) {
    QWidget& window = host.window();
    QWidget* focused = QApplication::focusWidget();
    QWidget* target = focused && focused->window() == &window ? focused : &window;
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent event(type, qtKey, Qt::NoModifier);
        QSpontaneKeyEvent::setSpontaneous(&event);
        QApplication::instance()->notify(target, &event);
    }
    host.pump();
}

}  // namespace ui
