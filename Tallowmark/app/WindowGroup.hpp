#pragma once
// The window's content: the conversation screen, which installs the quick actions each time it
// comes on screen.

#include "Tallowmark/app/Main.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

class WindowGroup : public ui::View {
  public:
    ui::Element body() override;
    Main& main() { return child<Main>("main"); }
};

}  // namespace tallowmark
