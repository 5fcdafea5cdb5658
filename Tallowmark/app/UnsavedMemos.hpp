#pragma once
// The memos a run could not store before it had to end (a logout while the disk is full or a
// file-size limit stops every save): they are written to a file of their own beside the store,
// and the next start takes them into the store before anything reads it. The file goes once the
// store holds them; until then every start finds it again.

#include <filesystem>

namespace tallowmark {

class UnsavedMemos {
  public:
    static std::filesystem::path file();  // in the data folder, beside the store

    // At the end of a run: when changes of the memos are not stored yet, writes the collection as
    // the program holds it to file(). True when nothing was left unstored or the file was written.
    static bool keep();

    // At start, once the store is this program's and before the memos are read: hands the kept
    // collection to the store (its reads see it at once) and removes the file once it is stored.
    // Nothing when there is no file, its content is no collection of memos (logged, left in place),
    // or the store cannot be opened. Only the first call of a run does anything.
    static void adopt();
};

}  // namespace tallowmark
