/*
 * Embeds a non-native QFileDialog as a hosted widget, shown in a full-screen cover. Every update
 * calls apply with the binding and options, but the dialog is configured only on the first one.
 * The dialog's filesSelected and rejected signals, and pickFiles for callers holding the control,
 * all end in pick or cancel. Both of these clear the binding and then run the stored callback.
 */
#include "platform/ui/controls/FileImporter.hpp"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <cmath>

#include "platform/ui/hosted/HostedNode.hpp"

namespace ui {

namespace {

class FileDialogControl : public HostedWidget {
  public:
    explicit FileDialogControl(QWidget* parent)
        : HostedWidget(new QFileDialog(parent)), dialog_(static_cast<QFileDialog*>(widget())) {
        // Qt::Widget turns the dialog from a top-level window into a plain child, so it is laid
        // out inside the cover rather than opening a window of its own.
        dialog_->setWindowFlags(Qt::Widget);
        dialog_->setOption(QFileDialog::DontUseNativeDialog, true);
        dialog_->setSizeGripEnabled(false);
        // The filters' names only: their patterns would leave "Pictures and vide" in the
        // narrowest window.
        dialog_->setOption(QFileDialog::HideNameFilterDetails, true);
        QObject::connect(dialog_, &QFileDialog::filesSelected, [this](const QStringList& files) {
            std::vector<std::string> paths;
            for (const auto& file : files)
                paths.push_back(QDir(file).absolutePath().toStdString());
            pick(paths);
        });
        QObject::connect(dialog_, &QFileDialog::rejected, [this] { cancel(); });
    }
    std::string content() const override {
        return dialog_->directory().absolutePath().toStdString();
    }
    // The binding and options are stored on every call, so pick and cancel use the latest
    // callbacks. File mode, filters, directory and save settings are applied only on the first
    // call, so later updates do not move the dialog away from where the user has browsed.
    void apply(const Binding<bool>& isPresented, const FileImporterOptions& options, bool first) {
        isPresented_ = isPresented;
        options_ = options;
        if (!first)
            return;
        // In save mode, the step below replaces this file mode with AnyFile.
        dialog_->setFileMode(options.allowsMultiple ? QFileDialog::ExistingFiles
                                                    : QFileDialog::ExistingFile);
        QStringList filters;
        for (const auto& filter : options.nameFilters)
            filters << QString::fromStdString(filter);
        if (!filters.isEmpty())
            dialog_->setNameFilters(filters);
        // The type chooser asks for the room of its longest name; its column gives up the
        // rest, so that the name is not cut in the narrowest window.
        if (auto* types = dialog_->findChild<QComboBox*>("fileTypeCombo")) {
            types->setSizeAdjustPolicy(QComboBox::AdjustToContents);
            types->setMinimumWidth(types->sizeHint().width());
        }
        dialog_->setDirectory(options.directory.empty()
                                  ? QDir::homePath()
                                  : QString::fromStdString(options.directory));
        if (options.savesFile) {
            dialog_->setAcceptMode(QFileDialog::AcceptSave);
            dialog_->setFileMode(QFileDialog::AnyFile);
            QString name = QString::fromStdString(options.suggestedName);
            dialog_->selectFile(name);
            // The dialog is already shown, and its name field, having the keyboard, ignores a
            // selected file: the name is written into it.
            auto* field = dialog_->findChild<QLineEdit*>("fileNameEdit");
            // Only an empty field is filled, so text already typed is kept.
            if (field && !name.isEmpty() && field->text().isEmpty())
                field->setText(name);
        }
    }

    // The same outcome as the user's choice (tests use it too).
    void pick(const std::vector<std::string>& paths) {
        // The callback is held in a local before the binding is cleared, so it still runs if
        // clearing the binding replaces options_.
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
    QFileDialog* dialog_;
    Binding<bool> isPresented_;
    FileImporterOptions options_;
};

}  // namespace

Element FileImporter(Binding<bool> isPresented, FileImporterOptions options) {
    return Hosted<FileDialogControl>(
               [](QWidget* parent) { return std::make_unique<FileDialogControl>(parent); },
               [isPresented = std::move(isPresented), options = std::move(options)](
                   FileDialogControl& control, bool first) {
                   control.apply(isPresented, options, first);
               },
               {.idealSize = {390, 600}})
        .accessibilityIdentifier("fileImporter");
}

Element withFileImporter(const Element& element, Binding<bool> isPresented,
                         FileImporterOptions options) {
    // The cover's builder captures copies of the binding and options, so each build of the cover
    // makes a new FileImporter with the same settings.
    return element.fullScreenCover(
        isPresented, [isPresented, options] { return FileImporter(isPresented, options); });
}

// Returns false when the control is not a file dialog. An empty path list counts as cancelling;
// any other list counts as a choice.
bool pickFiles(HostedWidget& control, const std::vector<std::string>& paths) {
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
