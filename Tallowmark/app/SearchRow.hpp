#pragma once
// The conversation's search: the row of the kind picture and the search field, and what the
// search holds (its text, its kind, and whether the field is being edited). Each change of the
// text or the kind asks the owner to search; a tag chosen as the kind ends the field's editing.
// The search panel in the list's place writes the kind through kindBinding().

#include <string>

#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

struct SearchRowInputs {
    bool showsField = false;  // an empty conversation shows no field
    ui::Action<void(const std::string& text, const std::string& kind)> search;
    bool operator==(const SearchRowInputs&) const = default;
};

class SearchRow : public ui::ViewWith<SearchRowInputs> {
  public:
    explicit SearchRow(Inputs inputs) : ViewWith(std::move(inputs)) {}

    ui::Element body() override;

    bool isSearching() const { return *isSearching_; }
    const std::string& text() const { return *text_; }
    const std::string& kind() const { return *kind_; }
    ui::Binding<std::string> kindBinding() { return kind_.binding(); }
    // The picture of the kind searched for: a kind code's, or a tag's own.
    std::string tokenImage() const;

    // The kind picture's tap: no search, and the field's editing ends.
    void clear();
    // The field's Cancel button.
    void cancel();
    void endEditing();

  private:
    ui::Element tokenPicture();
    ui::Element field();

    ui::State<std::string> text_{""};
    ui::State<std::string> kind_{""};
    ui::State<bool> isSearching_{false};
};

}  // namespace tallowmark
