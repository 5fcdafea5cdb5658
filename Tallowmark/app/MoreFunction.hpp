#pragma once
// The settings sheet: the switch of the cloud copy (stored under "iCloud"), sharing the program,
// the review request and the terms of use and privacy policy. From its first appearance on, the
// review notice "ShowScoreView" shows the review dialog and then stores "scoreOK", for the rest of
// the process's life.
//
// The three addresses are preferences of their own. An address "tallowmark:<page>" opens one of
// the pages shipped with the program inside it; an http or https address opens in the browser.

#include <optional>
#include <string>
#include <vector>

#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

class MoreFunction : public ui::View {
  public:
    static constexpr const char* kTermsKey = "settings.termsURL";
    static constexpr const char* kPrivacyKey = "settings.privacyURL";
    static constexpr const char* kShareLinkKey = "settings.shareURL";
    static constexpr const char* kDefaultTerms = "tallowmark:terms";
    static constexpr const char* kDefaultPrivacy = "tallowmark:privacy";
    static constexpr const char* kDefaultShareLink = "tallowmark:about";

    MoreFunction() = default;

    ui::Element body() override;
    void setDismiss(ui::DismissAction dismiss) { dismiss_ = std::move(dismiss); }

    void rowAction(int index);
    void openWebPage(const std::string& address);
    ui::Element shareItems(const ui::DismissAction& dismiss);

    // The address stored under `key`, or `fallback` when none is stored.
    static std::string address(const char* key, const char* fallback);
    // The text of a page shipped with the program, for "tallowmark:<page>"; nothing otherwise.
    static std::optional<std::string> shippedPage(const std::string& address);
    // The review request; true when the dialog was shown.
    static bool requestReview();

    bool isiCloud() const { return isiCloud_.get(); }
    bool hasCloudFolder() const { return hasCloudFolder_.get(); }
    const std::optional<std::string>& pageShown() const { return page_.get(); }

  private:
    void appear();
    ui::Element cloudCard();
    ui::Element actionCard();
    ui::Element pageSheet(const std::string& text, const ui::DismissAction& dismiss);

    const std::vector<std::string> arrayData_{"ShareApp", "Grade", "Terms of use",
                                              "Privacy policy"};
    const std::vector<std::string> imageData_{"Setup_Share", "Setup_Rateus", "Setup_About"};
    ui::State<bool> shareAction_{false};
    ui::State<bool> isiCloud_{false};
    ui::State<bool> hasCloudFolder_{true};
    ui::State<bool> isDark_{false};
    ui::State<std::optional<std::string>> page_;
    ui::DismissAction dismiss_;
};

}  // namespace tallowmark
