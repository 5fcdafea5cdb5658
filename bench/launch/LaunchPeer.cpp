// The start benchmark's peers: plain Qt Widgets programs of the window's size, either empty
// ("bare"), a title over a text field ("field"), or a QListWidget of the rows in a file, one per
// line ("list FILE"). Each reports its first drawn frame the way the program does.

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTextEdit>
#include <QTextStream>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "platform/ui/host/FirstFrameWatch.hpp"

namespace {

std::unique_ptr<QWidget> listOfRowsIn(const QString& path) {
    QFile rows(path);
    if (!rows.open(QIODevice::ReadOnly | QIODevice::Text))
        return nullptr;
    QTextStream lines(&rows);
    QStringList texts;
    while (!lines.atEnd())
        texts.append(lines.readLine());
    auto list = std::make_unique<QListWidget>();
    list->addItems(texts);
    return list;
}

// The least a window of this kind shows: a line of text at the top and an empty text field of one
// line at the bottom, with the keyboard kept by the window until the field is picked, as the
// program does.
std::unique_ptr<QWidget> titleOverField() {
    auto window = std::make_unique<QWidget>();
    auto* title = new QLabel("Memo");
    QFont bold = title->font();
    bold.setBold(true);
    title->setFont(bold);
    auto* column = new QVBoxLayout(window.get());
    column->addWidget(title, 0, Qt::AlignHCenter);
    column->addStretch();
    auto* field = new QTextEdit;
    field->setFixedHeight(40);  // one line, as the program's field is until it grows
    column->addWidget(field);
    window->setFocusPolicy(Qt::StrongFocus);
    window->setFocus();
    return window;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QStringList arguments = QApplication::arguments();
    std::unique_ptr<QWidget> window;
    if (arguments.size() >= 3 && arguments[1] == "list")
        window = listOfRowsIn(arguments[2]);
    else if (arguments.size() >= 2 && arguments[1] == "field")
        window = titleOverField();
    else
        window = std::make_unique<QWidget>();
    if (!window)
        return 1;
    window->resize(390, 844);
    ui::watchFirstFrame(*window);
    window->show();
    return application.exec();
}
