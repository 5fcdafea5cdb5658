/*
 * Shows a Qt file dialog, non-native and embedded as a plain widget, inside the host as a
 * full-screen cover whose presence follows a boolean binding. FileImporterNode is the hosted node:
 * it proposes a size, asks the host for a FileDialogControl through makeControl, and on each apply
 * hands that control the latest binding and options. Only the first apply sets up the dialog
 * itself. Choosing files or dismissing the dialog sets the binding to false and then calls
 * onPicked or onCancel. pickFiles drives that same outcome from outside the dialog.
 */
#include "platform/ui/FileImporter.hpp"

#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <cmath>

#include "platform/ui/detail/Hosted.hpp"

namespace ui {

namespace {

class FileDialogControl : public HostedControl {
  public:
    FileDialogControl(HostImpl& host, QWidget* parent)
        : host_(host), dialog_(new QFileDialog(parent)) {
        // Qt::Widget keeps the dialog inside its parent's widget instead of opening its own
        // top-level window, so it draws within the layer the host gives it.
        dialog_->setWindowFlags(Qt::Widget);
        dialog_->setOption(QFileDialog::DontUseNativeDialog, true);
        dialog_->setSizeGripEnabled(false);
        // The lambdas capture this. The destructor below hides the dialog and schedules its
        // deletion, so they do not outlive the control in use.
        QObject::connect(dialog_, &QFileDialog::filesSelected, [this](const QStringList& files) {
            std::vector<std::string> paths;
            for (const auto& file : files)
                paths.push_back(QDir(file).absolutePath().toStdString());
            pick(paths);
        });
        QObject::connect(dialog_, &QFileDialog::rejected, [this] { cancel(); });
        dialog_->show();
    }
    ~FileDialogControl() override {
        // Focus bookkeeping is dropped first, so the host never keeps a pointer to a destroyed
        // control. dialog_ is a QPointer, so the check skips a dialog that its parent already
        // deleted. deleteLater postpones the deletion to the event loop.
        host_.forget(this);
        if (dialog_) {
            dialog_->hide();
            dialog_->deleteLater();
        }
    }
    QWidget* widget() const override { return dialog_; }
    std::string content() const override {
        return dialog_->directory().absolutePath().toStdString();
    }
    void focusChanged(bool) override {}

    // The binding and options are refreshed on every apply, so pick and cancel always use the
    // newest callbacks. File mode, filters and starting directory are set only on the first apply;
    // later changes to them do not reach an open dialog.
    void apply(const Binding<bool>& isPresented, const FileImporterOptions& options, bool first) {
        isPresented_ = isPresented;
        options_ = options;
        if (!first)
            return;
        dialog_->setFileMode(options.allowsMultiple ? QFileDialog::ExistingFiles
                                                    : QFileDialog::ExistingFile);
        QStringList filters;
        for (const auto& filter : options.nameFilters)
            filters << QString::fromStdString(filter);
        if (!filters.isEmpty())
            dialog_->setNameFilters(filters);
        // An empty directory in the options opens the dialog at the user's home folder.
        dialog_->setDirectory(options.directory.empty()
                                  ? QDir::homePath()
                                  : QString::fromStdString(options.directory));
    }

    // The same outcome as the user's choice (tests use it too).
    void pick(const std::vector<std::string>& paths) {
        // The callback is copied before the binding changes, so whatever setting it to false sets
        // off cannot take the callable away while it is still needed.
        auto picked = options_.onPicked;
        isPresented_.set(false);
        if (picked)
            picked(paths);
    }
    void cancel() {
        auto cancelled = options_.onCancel;
        isPresented_.set(false);
        if (cancelled)
            cancelled();
    }

  private:
    HostImpl& host_;
    QPointer<QFileDialog> dialog_;
    Binding<bool> isPresented_;
    FileImporterOptions options_;
};

class FileImporterNode : public HostedNode {
  public:
    FileImporterNode(Binding<bool> isPresented, FileImporterOptions options)
        : isPresented_(std::move(isPresented)), options_(std::move(options)) {}

  protected:
    QSizeF sizeThatFits(const Proposal& p) override {
        // A missing or non-finite proposal falls back to 390 by 600. For example, a proposal of
        // (infinity, 500) gives 390 by 500.
        auto take = [](std::optional<double> v, double fallback) {
            return v && std::isfinite(*v) ? *v : fallback;
        };
        return {take(p.width, 390), take(p.height, 600)};
    }
    std::shared_ptr<HostedControl> makeControl(HostImpl& host, QWidget* parent) override {
        return std::make_shared<FileDialogControl>(host, parent);
    }
    void apply(HostedControl& control) override {
        static_cast<FileDialogControl&>(control).apply(isPresented_, options_, firstApply_);
    }

  private:
    Binding<bool> isPresented_;
    FileImporterOptions options_;
};

}  // namespace

Element FileImporter(Binding<bool> isPresented, FileImporterOptions options) {
    return Element(std::make_shared<FileImporterNode>(std::move(isPresented), std::move(options)))
        .accessibilityIdentifier("fileImporter");
}

Element withFileImporter(const Element& element, Binding<bool> isPresented,
                         FileImporterOptions options) {
    // The importer appears as a full-screen cover while isPresented reads true. Both the binding
    // and the options are captured by value for each time it is presented.
    return element.fullScreenCover(
        isPresented, [isPresented, options] { return FileImporter(isPresented, options); });
}

bool pickFiles(HostedControl& control, const std::vector<std::string>& paths) {
    // Returns false when the control is not a file dialog. An empty path list counts as a cancel,
    // so a caller can dismiss the dialog without choosing anything.
    auto* dialog = dynamic_cast<FileDialogControl*>(&control);
    if (!dialog)
        return false;
    if (paths.empty())
        dialog->cancel();
    else
        dialog->pick(paths);
    return true;
}

}  // namespace ui
