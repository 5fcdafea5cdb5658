/*
 * Builds the starting memo shared by every composer kind, so each kind overwrites only its own
 * fields.
 */
#include "Tallowmark/composer/FreshMemo.hpp"

namespace tallowmark {

MemoItem freshMemo(const std::string& type, const std::string& folderID) {
    MemoItem memo;
    memo.type = type;
    memo.image = {""};
    memo.backgroundColor = "";
    memo.isFavourite = false;
    memo.tag = {""};
    memo.folderID = folderID;
    memo.latitude = "0";
    memo.longitude = "0";
    memo.address = "";
    memo.todoList = {};
    memo.editCheck = false;
    // Reads createDate from the just-built memo; remindRepeate 0 is "Never" in ReminderSchedule's
    // repeat names.
    memo.remindDate = memo.createDate;
    memo.remindRepeate = 0;
    memo.dateStr = MemoItem::currentDateStr();
    return memo;
}

}  // namespace tallowmark
