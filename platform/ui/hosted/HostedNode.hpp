#pragma once
// The node of a hosted widget (internal). The control lives in the host's per-identity state,
// so it survives rebuilds; the node sizes and positions its widget, clips it to what clips the
// node, and hands it the latest inputs.

#include <QColor>
#include <QString>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/ui/core/HostServices.hpp"
#include "platform/ui/core/Node.hpp"
#include "platform/ui/hosted/HostedWidget.hpp"

namespace ui {

QString toQt(const std::string& text);
QString colorCss(const QColor& color);  // for style sheets

class HostedNode : public Node, public TapTarget {
  public:
    HostedNode(HostedFactory make, HostedUpdate update, HostedOptions options,
               const std::type_info& type)
        : make_(std::move(make)), update_(std::move(update)), options_(options), type_(type) {}
    bool hitsContent(QPointF point) const override { return frame_.contains(point); }
    std::string text() const override;
    HostedWidget* control() const { return control_.lock().get(); }
    TapTarget* tapTarget() override { return this; }
    std::function<void()> tapAction(QPointF point) override;
    HostedWidget* hostedWidget() const override { return control(); }

  protected:
    QSizeF sizeThatFits(const Proposal& p) override;
    void placeChildren() override;

  private:
    void clipWidget(QWidget& widget);
    HostedFactory make_;
    HostedUpdate update_;
    HostedOptions options_;
    std::type_index type_;
    // The host keeps the control by identity; a node drawn on its way out does not.
    std::weak_ptr<HostedWidget> control_;
};

// The one-line field of an alert; its text lands in `text`, and Return answers with `submit`
// (the alert's default button).
Element AlertField(std::shared_ptr<std::string> text, std::string placeholder,
                   std::function<void()> submit);

// Test access: the control's editing widget (QTextEdit or QLineEdit).
QWidget* editingWidget(HostedWidget& control);
QWidget* cancelButton(HostedWidget& control);
// A file importer's outcome as if chosen by the user; no paths: cancelled.
bool pickFiles(HostedWidget& control, const std::vector<std::string>& paths);

}  // namespace ui
