/*
 * Shows `Main` as the window's content and reinstalls the quick actions each time it appears.
 */
#include "Tallowmark/app/WindowGroup.hpp"

#include "Tallowmark/app/TallowmarkApp.hpp"

namespace tallowmark {

ui::Element WindowGroup::body() {
    return ui::Element(main()).onAppear([] { TallowmarkApp::installShortcutItems(); });
}

}  // namespace tallowmark
