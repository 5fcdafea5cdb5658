#pragma once
// Nodes that host Qt controls (internal). The control lives in the host's per-identity state,
// so it survives rebuilds; the node positions it in its layer and applies its options.

#include <QColor>
#include <QObject>
#include <QString>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Node.hpp"
#include "platform/ui/SearchField.hpp"
#include "platform/ui/TextEditor.hpp"
#include "platform/ui/detail/HostImpl.hpp"

namespace ui {

QString toQt(const std::string& text);
QString colorCss(const QColor& color);  // for style sheets

// Follows a hosted widget's focus and presses into the host's focus model.
class FocusWatcher : public QObject {
  public:
    FocusWatcher(HostImpl& host, HostedControl& control);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    HostImpl& host_;
    HostedControl& control_;
};

class HostedNode : public Node {
  public:
    bool hitsContent(QPointF point) const override { return frame_.contains(point); }
    std::string text() const override;
    HostedControl* control() const { return control_.get(); }

  protected:
    void placeChildren() override;
    virtual std::shared_ptr<HostedControl> makeControl(HostImpl& host, QWidget* parent) = 0;
    virtual void apply(HostedControl& control) = 0;
    std::shared_ptr<HostedControl> control_;
    bool firstApply_ = false;
};

class TextEditorNode : public HostedNode {
  public:
    explicit TextEditorNode(TextEditorOptions options) : options_(std::move(options)) {}

  protected:
    QSizeF sizeThatFits(const Proposal& p) override;
    std::shared_ptr<HostedControl> makeControl(HostImpl& host, QWidget* parent) override;
    void apply(HostedControl& control) override;

  private:
    TextEditorOptions options_;
};

class SearchFieldNode : public HostedNode {
  public:
    explicit SearchFieldNode(SearchFieldOptions options) : options_(std::move(options)) {}

  protected:
    QSizeF sizeThatFits(const Proposal& p) override;
    std::shared_ptr<HostedControl> makeControl(HostImpl& host, QWidget* parent) override;
    void apply(HostedControl& control) override;

  private:
    SearchFieldOptions options_;
};

// The one-line field of an alert; its text lands in `text`.
class AlertFieldNode : public HostedNode {
  public:
    AlertFieldNode(std::shared_ptr<std::string> text, std::string placeholder)
        : text_(std::move(text)), placeholder_(std::move(placeholder)) {}

  protected:
    QSizeF sizeThatFits(const Proposal& p) override { return {p.width.value_or(238), 30}; }
    std::shared_ptr<HostedControl> makeControl(HostImpl& host, QWidget* parent) override;
    void apply(HostedControl& control) override;

  private:
    std::shared_ptr<std::string> text_;
    std::string placeholder_;
};

// Test access: the control's editing widget (QTextEdit or QLineEdit).
QWidget* editingWidget(HostedControl& control);
QWidget* cancelButton(HostedControl& control);
// A file importer's outcome as if chosen by the user; no paths: cancelled.
bool pickFiles(HostedControl& control, const std::vector<std::string>& paths);

}  // namespace ui
