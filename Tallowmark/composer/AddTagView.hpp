#pragma once
// The tag picker: the 24 picture tags in six rows of four. A tap applies the choice at once and
// the picker stays open until "Close". For a memo of the conversation the choice is stored in
// the memo (its first tag entry; "" for "Tag_Blank"); for the search panel's placeholder memo
// (kind "9") the chosen name is written into `searchTag` and nothing is stored.

#include <string>
#include <vector>

#include "Tallowmark/model/Memo.hpp"
#include "Tallowmark/model/MemoItem.hpp"
#include "Tallowmark/model/TagItem.hpp"
#include "platform/ui/core/Element.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

class AddTagView : public ui::View {
  public:
    static constexpr const char* kBlankTag = "Tag_Blank";
    static constexpr std::size_t kColumns = 4;

    AddTagView(ui::DismissAction presentationMode, MemoItem memoItem, std::string tagName,
               Memo& memoList, ui::Binding<std::string> searchTag);

    ui::Element body() override;
    void chooseTag(const TagItem& tag);

    // The 24 names in grid order, row by row.
    static const std::vector<std::string>& tagNames();
    const std::vector<TagItem>& Tags() const { return tags_; }
    const std::string& tagName() const { return *tagName_; }
    const MemoItem& memoItem() const { return *memoItem_; }

  private:
    ui::Element cell(const TagItem& tag);
    bool isCurrent(const std::string& name) const;

    std::vector<TagItem> tags_;
    ui::DismissAction presentationMode_;
    ui::State<MemoItem> memoItem_;
    ui::State<std::string> tagName_;
    Memo& memoList_;
    ui::Binding<std::string> searchTag_;
};

}  // namespace tallowmark
