/*
 * Builds the settings sheet and carries out its actions. body stacks an illustration, the cloud
 * card and the action card; appear, run on each appearance, reads whether a cloud folder exists
 * and registers the process-wide review observer. The cloud switch writes its state and the
 * "iCloud" preference together. The action card owns two sheets, one driven by shareAction_ and
 * one by page_. Addresses come from preferences with built-in fallbacks, and openWebPage sends
 * each one either to a shipped page, which sets page_ and so raises the page sheet, or to the
 * desktop browser.
 */
#include "Tallowmark/app/MoreFunction.hpp"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QRegularExpression>

#include "Tallowmark/bridges/UIFont.hpp"
#include "Tallowmark/model/CloudManager.hpp"
#include "Tallowmark/model/NotificationNames.hpp"
#include "platform/app/Application.hpp"
#include "platform/app/StoreReview.hpp"
#include "platform/cloud/Container.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/foundation/Log.hpp"
#include "platform/foundation/NotificationCenter.hpp"
#include "platform/foundation/Preferences.hpp"
#include "platform/ui/controls/CancelAction.hpp"
#include "platform/ui/controls/Controls.hpp"
#include "platform/ui/core/Color.hpp"
#include "platform/ui/core/Shape.hpp"
#include "platform/ui/drawing/Image.hpp"
#include "platform/ui/drawing/Text.hpp"
#include "platform/ui/host/Notice.hpp"
#include "platform/ui/layout/Navigation.hpp"
#include "platform/ui/layout/ScrollView.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/layout/Stack.hpp"

namespace tallowmark {
namespace {

// Prefix that marks an address as a page shipped inside the program rather than a web address.
constexpr const char* kPageScheme = "tallowmark:";
constexpr const char* kNoBrowser =
    "The page could not be opened: no web browser is set up on this desktop";
constexpr const char* kNoCloudFolder =
    "Syncing needs a folder that your sync tool keeps in step: start Tallowmark with "
    "TALLOWMARK_CLOUD_DIR set to it";

// The review notice is answered for the rest of the process once the sheet has appeared, also
// after it has closed: its registration belongs to the process, not to the sheet.
foundation::Observers& reviewObservers() {
    // Allocated once and never destroyed, so the registration made in appear outlives every sheet
    // and also survives static destruction at exit.
    static auto* observers = new foundation::Observers();
    return *observers;
}

// Wraps rows in a rounded, coloured card inset 16 points on each side.
ui::Element card(std::vector<ui::Element> rows) {
    using namespace ui;
    Element content =
        VStack({.alignment = Alignment::leading}, std::move(rows))
            .background(
                RoundedRectangle(10, CornerStyle::continuous).fill(Color::named("ButtonColor")))
            .padding(Edge::top, 20)
            // Ahead of its margins, which would otherwise take two thirds of the width.
            .layoutPriority(1);
    return HStack({Spacer(16), content, Spacer(16)});
}

ui::Element label(const std::string& key) {
    return ui::Text(foundation::localized(key))
        .foregroundColor(ui::Color::named("Color_Black_White"));
}

}  // namespace

// An empty stored string counts as no address, so clearing a preference brings back the fallback.
std::string MoreFunction::address(const char* key, const char* fallback) {
    auto stored = foundation::Preferences::standard().string(key);
    return stored && !stored->empty() ? *stored : std::string(fallback);
}

// For example "tallowmark:terms" leaves the page name "terms", which is read from the Qt resource
// ":/pages/terms.txt".
std::optional<std::string> MoreFunction::shippedPage(const std::string& address) {
    if (!address.starts_with(kPageScheme))
        return std::nullopt;
    QString page = QString::fromStdString(address.substr(std::strlen(kPageScheme)));
    // Only one or more lower-case letters are accepted, so "tallowmark:", "tallowmark:../x" or
    // "tallowmark:Terms" never reach the resource path.
    static const QRegularExpression plainName("^[a-z]+$");
    if (!plainName.match(page).hasMatch())
        return std::nullopt;
    QFile file(":/pages/" + page + ".txt");
    // A name that passes the pattern but has no resource behind it gives nothing, just like a
    // malformed one.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll().toStdString();
}

bool MoreFunction::requestReview() {
    return app::StoreReview::requestReview();
}

// Row 0 toggles the share sheet; row 1 asks for a review and ignores whether the dialog appeared;
// any other index does nothing.
void MoreFunction::rowAction(int index) {
    if (index == 0)
        shareAction_.set(!*shareAction_);
    else if (index == 1)
        requestReview();
}

void MoreFunction::openWebPage(const std::string& address) {
    // Only the address is kept in page_; its text is read again when the page sheet is built.
    if (shippedPage(address)) {
        page_.set(address);
        return;
    }
    // A page address that names no shipped page is logged and opens nothing rather than being
    // handed to the browser.
    if (address.starts_with(kPageScheme)) {
        foundation::logError("No such page in the program", address);
        return;
    }
    // The callback runs when the address cannot be opened and tells the user no browser is set up.
    app::Application::openURL(address, [] { ui::showNotice(foundation::localized(kNoBrowser)); });
}

void MoreFunction::appear() {
    // The switch shows what the sync does: on until it is switched off, and off while there is
    // no cloud folder to copy to.
    hasCloudFolder_.set(cloud::Container::defaultContainer().has_value());
    // Without a cloud folder the switch shows off, whatever the stored choice.
    isiCloud_.set(*hasCloudFolder_ && !CloudManager::isSwitchedOff());
    // The preference is stored only when the dialog was actually shown, so an unshown request can
    // be retried on the next notice.
    reviewObservers().observe(NotificationName::ShowScoreView, [](const foundation::Notification&) {
        if (requestReview())
            foundation::Preferences::standard().setBooleanLater("scoreOK", true);
    });
}

ui::Element MoreFunction::cloudCard() {
    using namespace ui;
    // Each flip updates the visible state at once and queues the write of the "iCloud" preference.
    Binding<bool> stored([this] { return isiCloud_.get(); },
                         [this](bool on) {
                             isiCloud_.set(on);
                             foundation::Preferences::standard().setBooleanLater("iCloud", on);
                         });
    Element row =
        HStack(
            {Image("Setup_iCloud"), Text(foundation::localized("iCloud")), Spacer(),
             Toggle(stored).disabled(!*hasCloudFolder_).accessibilityIdentifier("settings.icloud")})
            .frame(std::nullopt, 40);
    std::vector<Element> rows{row};
    // With no cloud folder the switch is disabled and this hint explains how to provide one.
    if (!*hasCloudFolder_) {
        // What turns syncing on, where the switch cannot.
        rows.push_back(Text(foundation::localized(kNoCloudFolder))
                           .font(uiFont(fontPingFang13()))
                           .foregroundColor(Color::named("Color_Black_White"))
                           .fixedSize(false, true)
                           .padding(Edge::bottom, 10)
                           .accessibilityIdentifier("settings.icloud.none"));
    }
    return card({VStack({.alignment = Alignment::leading}, std::move(rows))
                     .padding(Edge::leading | Edge::trailing, 20)});
}

ui::Element MoreFunction::actionCard() {
    using namespace ui;
    std::vector<Element> rows;
    // Three rows: 0 share, 1 review, and 2 holding both the terms and privacy buttons.
    for (int index = 0; index < 3; ++index) {
        // imageData_ has exactly three names, one per row; arrayData_ is read only for rows 0 and
        // 1.
        std::vector<Element> buttons{Image(imageData_[std::size_t(index)])};
        // index is captured by value so each button calls rowAction with its own row number.
        if (index < 2) {
            buttons.push_back(
                Button(label(arrayData_[std::size_t(index)]), [this, index] { rowAction(index); })
                    .accessibilityIdentifier("settings.row" + std::to_string(index))
                    .layoutPriority(1));
        } else {
            // The address is read when the button is pressed, so a preference changed while the
            // sheet is open takes effect on the next press.
            buttons.push_back(Button(label("Terms of use"),
                                     [this] { openWebPage(address(kTermsKey, kDefaultTerms)); })
                                  .accessibilityIdentifier("settings.terms")
                                  .layoutPriority(1));
            buttons.push_back(Button(label("Privacy policy"),
                                     [this] { openWebPage(address(kPrivacyKey, kDefaultPrivacy)); })
                                  .accessibilityIdentifier("settings.privacy")
                                  .layoutPriority(1));
        }
        buttons.push_back(Spacer());  // after the labels, which keep their whole width
        std::vector<Element> column{HStack(std::move(buttons)).frame(std::nullopt, 40)};
        // The last row has no divider under it.
        if (index < 2)
            column.push_back(Divider());
        rows.push_back(VStack({.alignment = Alignment::leading}, std::move(column))
                           .padding(Edge::leading, 20));
    }
    // Both sheets hang off the action card; the share sheet follows shareAction_ directly.
    return card(std::move(rows))
        .sheet(shareAction_.binding(),
               [this](const DismissAction& dismiss) { return shareItems(dismiss); })
        .sheet(Binding<bool>([this] { return page_->has_value(); },
                             [this](bool shown) {
                                 // Closing the page sheet clears page_, so the same page can be
                                 // opened again later.
                                 if (!shown)
                                     page_.set(std::nullopt);
                             }),
               [this](const DismissAction& dismiss) {
                   // If the shipped page has become unreadable the sheet shows empty text instead
                   // of failing.
                   return pageSheet(page_->has_value() ? shippedPage(**page_).value_or("") : "",
                                    dismiss);
               });
}

// What sharing the program offers: its picture, its name and its link, which can be copied or
// opened.
ui::Element MoreFunction::shareItems(const ui::DismissAction& dismiss) {
    using namespace ui;
    // The shared link follows the same preference-or-fallback rule as the terms and privacy
    // addresses.
    const std::string link = address(kShareLinkKey, kDefaultShareLink);
    NavigationBar bar;
    bar.trailing = Button(label("Close"), [dismiss] {
                       dismiss();
                   }).accessibilityIdentifier("settings.share.close");
    Element items =
        VStack({Image("ShareIcon"), Text(foundation::localized("Memo")),
                Text(link).accessibilityIdentifier("settings.sharelink"),
                HStack({Button(foundation::localized("Copy link"),
                               [link] {
                                   auto* clipboard = QGuiApplication::clipboard();
                                   // Without a clipboard nothing is copied and no notice appears.
                                   if (!clipboard)
                                       return;
                                   clipboard->setText(QString::fromStdString(link));
                                   ui::showNotice(foundation::localized("Link copied"));
                               })
                            .accessibilityIdentifier("settings.copylink"),
                        Button(foundation::localized("Open"), [this, link] { openWebPage(link); })
                            .accessibilityIdentifier("settings.openlink")})})
            .padding(20);
    return NavigationStack(std::move(bar), std::move(items));
}

ui::Element MoreFunction::pageSheet(const std::string& text, const ui::DismissAction& dismiss) {
    using namespace ui;
    NavigationBar bar;
    bar.trailing = Button(label("Close"), [dismiss] {
                       dismiss();
                   }).accessibilityIdentifier("settings.page.close");
    return NavigationStack(
        std::move(bar),
        ScrollView(Text(text).accessibilityIdentifier("settings.page").padding(20)));
}

ui::Element MoreFunction::body() {
    using namespace ui;
    NavigationBar bar;
    bar.title = "";
    // The close button is wrapped as the cancel action and calls the dismiss action set through
    // setDismiss.
    bar.trailing = cancelAction(
        Button(label("Close"), [this] { dismiss_(); }).accessibilityIdentifier("settings.close"));
    FrameLimits fill;
    fill.maxWidth = infinity;
    fill.maxHeight = infinity;
    Element content =
        ZStack(Alignment::leading,
               {Fill(Color::named("Main-Top")).ignoresSafeArea(), Fill(Color::named("Main-BG")),
                VStack({Image("illustrate_Update"), cloudCard(), actionCard()}).frame(fill)})
            .onAppear([this] { appear(); });
    return NavigationStack(std::move(bar), std::move(content)).accessibilityIdentifier("settings");
}

}  // namespace tallowmark
