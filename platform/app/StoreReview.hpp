#pragma once
// The request for a review: there is no application store on a desktop, so a small dialog of our
// own asks the user, in the place where a phone would show the store's review prompt.

namespace app {

class StoreReview {
  public:
    // Shows the dialog over the foreground window. True when it was shown (the request counts as
    // made); false, showing nothing, when no window is up.
    static bool requestReview();
    // How many times the dialog was shown in this process: for tests.
    static int requestsShown();
};

}  // namespace app
