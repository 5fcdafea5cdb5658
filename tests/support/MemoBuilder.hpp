#pragma once
// Memos as the tests need them: the fields a stored memo of that kind has, made at a set time
// (the manual clock's start by default).

#include <string>

#include "Tallowmark/model/MemoItem.hpp"

namespace testsupport {

inline tallowmark::MemoItem memoOf(const std::string& type, const std::string& text,
                                   double unixTime = 1714996800.0) {
    tallowmark::MemoItem memo;
    memo.type = type;
    memo.text = text;
    memo.fileName = type == "1" ? text : std::string();
    memo.image = {""};
    memo.tag = {""};
    memo.createDate = foundation::Date::fromUnix(unixTime);
    return memo;
}

}  // namespace testsupport
