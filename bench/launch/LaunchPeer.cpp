// The start benchmark's peers: a plain Qt Widgets program of the window's size, either empty
// ("bare") or a QListWidget of the rows in a file, one per line ("list FILE"). It reports its
// first drawn frame the way the program does.

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QTextStream>
#include <QWidget>
#include <memory>

#include "platform/ui/host/FirstFrameReport.hpp"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments();
    std::unique_ptr<QWidget> window;
    if (arguments.size() >= 3 && arguments[1] == "list") {
        auto list = std::make_unique<QListWidget>();
        QFile rows(arguments[2]);
        if (!rows.open(QIODevice::ReadOnly | QIODevice::Text))
            return 1;
        QTextStream lines(&rows);
        QStringList texts;
        while (!lines.atEnd())
            texts.append(lines.readLine());
        list->addItems(texts);
        window = std::move(list);
    } else {
        window = std::make_unique<QWidget>();
    }
    window->resize(390, 844);
    ui::reportFirstFrameWhenAsked(*window);
    window->show();
    return application.exec();
}
