#pragma once
// The bubble of an imported file: a square tile with the file picture, the file's name and its
// size; a tap opens the stored file in the previewer (in any mode).

#include <cstdint>
#include <optional>
#include <string>

#include "Tallowmark/model/MemoItem.hpp"
#include "platform/ui/core/State.hpp"
#include "platform/ui/core/View.hpp"

namespace tallowmark {

struct FileListCellInputs {
    MemoItem memoItem;
    bool operator==(const FileListCellInputs&) const = default;
};

class FileListCell : public ui::ViewWith<FileListCellInputs> {
  public:
    explicit FileListCell(Inputs inputs);

    ui::Element body() override;

    // "%4.2f %@" of the size in bytes, KB, MB, … (1024 steps), taken from the file system: the
    // file is never read. A missing file gives "0.00 bytes".
    static std::string fileSizeText(const std::string& path);
    static std::string sizeText(std::uintmax_t bytes);

    std::optional<std::string> path() const;
    void tap();
    bool isFullView() const { return *isFullView_; }

  private:
    ui::State<bool> isFullView_{false};
};

}  // namespace tallowmark
