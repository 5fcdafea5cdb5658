#pragma once
// The read-only panes of the previewer: PDF pages (drawn by the PDF helper) and plain text.

#include <QString>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/ui/hosted/HostedWidget.hpp"

class QPlainTextEdit;

namespace preview {

class PdfHelper;
class PdfPagesView;

// Every page of a PDF, one under the other, fitted to the width (PdfPagesView.hpp).
class PdfPane : public ui::HostedWidget {
  public:
    PdfPane(QWidget* parent, std::weak_ptr<PdfHelper> helper);
    PdfPagesView& view() const;
};

// Text files larger than this show their beginning only.
inline constexpr qint64 maximumTextBytes = 8 << 20;

struct TextContents {
    QString text;
    bool cut = false;  // only the first maximumTextBytes are shown
    bool readable = true;
};
// The text of a file: UTF-16 and UTF-32 by their byte order mark, else UTF-8 (bytes that are
// not UTF-8 show as replacement characters).
TextContents readText(const std::filesystem::path& path);

class TextPane : public ui::HostedWidget {
  public:
    TextPane(QWidget* parent, const QString& text);
    std::string content() const override;

  private:
    QPlainTextEdit* editor() const;
};

}  // namespace preview
