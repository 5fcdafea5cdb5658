#pragma once
// The search panel, in the list's place while the search field is edited: six kind buttons that
// set the search kind to a memo kind code, and a tag button that opens the tag grid, whose choice
// becomes the search kind. It reads and writes nothing but the search kind.

#include <string>

#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

class SearchView : public ui::View {
  public:
    SearchView(ui::Binding<std::string> searchType, bool isShowTagView = false,
               std::string tagName = "");

    ui::Element body() override;
    void setSearchType(ui::Binding<std::string> searchType) { searchType_ = std::move(searchType); }
    bool isShowTagView() const { return isShowTagView_.get(); }

  private:
    ui::Element kindButton(const char* label, const char* picture, const char* code);
    ui::Element tagButton();

    ui::Binding<std::string> searchType_;
    ui::State<bool> isShowTagView_;
    ui::State<std::string> tagName_;
};

}  // namespace tallowmark
