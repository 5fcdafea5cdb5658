/*
 * Builds the previewer's read-only panes around the widgets they host, and reads a text file's
 * contents for the text pane.
 */
#include "platform/preview/DocumentPanes.hpp"

#include <QFile>
#include <QPlainTextEdit>
#include <QStringDecoder>

#include "platform/preview/PdfPagesView.hpp"

namespace preview {

PdfPane::PdfPane(QWidget* parent, std::weak_ptr<PdfHelper> helper)
    : HostedWidget(new PdfPagesView(parent, std::move(helper))) {}

PdfPagesView& PdfPane::view() const {
    return *static_cast<PdfPagesView*>(widget());
}

TextContents readText(const std::filesystem::path& path) {
    TextContents contents;
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) {
        contents.readable = false;
        return contents;
    }
    QByteArray bytes = file.read(maximumTextBytes);
    // Any bytes left after the first maximumTextBytes, which is 8 MiB, mark the text as cut.
    contents.cut = !file.atEnd();
    // Without a byte order mark, encodingForData gives no answer and the bytes are taken as UTF-8.
    auto encoding = QStringConverter::encodingForData(bytes).value_or(QStringConverter::Utf8);
    QStringDecoder decoder(encoding);
    contents.text = decoder.decode(bytes);
    return contents;
}

TextPane::TextPane(QWidget* parent, const QString& text)
    : HostedWidget(new QPlainTextEdit(parent)) {
    // The editor is read-only and wraps at the pane's width, so long lines need no horizontal
    // scrolling.
    editor()->setReadOnly(true);
    editor()->setPlainText(text);
    editor()->setLineWrapMode(QPlainTextEdit::WidgetWidth);
}

QPlainTextEdit* TextPane::editor() const {
    return static_cast<QPlainTextEdit*>(widget());
}

std::string TextPane::content() const {
    return editor()->toPlainText().toStdString();
}

}  // namespace preview
