#include "platform/foundation/FileDescriptor.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <utility>

namespace {

using foundation::FileDescriptor;

// A pipe whose writing end is watched from its reading end: the reader sees the end of the data
// once every descriptor of the writing end is closed, and only then.
class Pipe {
  public:
    Pipe() {
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) == 0) {
            reader_ = FileDescriptor(ends[0]);
            writer = ends[1];
        }
    }
    bool made() const { return reader_.isOpen() && writer >= 0; }
    // True once the writing end is closed everywhere; false while it is still open.
    bool writerClosed() const {
        char byte = 0;
        return ::read(reader_.get(), &byte, 1) == 0;
    }

    int writer = -1;  // handed to the owner under test

  private:
    FileDescriptor reader_;
};

TEST(FileDescriptor, ClosesWhatItHoldsOnEveryWayItLetsGo) {
    struct Case {
        const char* name;
        void (*letGo)(FileDescriptor&);
    } cases[] = {
        {"going away", [](FileDescriptor& fd) { FileDescriptor owner(std::move(fd)); }},
        {"reset", [](FileDescriptor& fd) { fd.reset(); }},
        {"reset to another", [](FileDescriptor& fd) { fd.reset(::dup(STDIN_FILENO)); }},
        {"assigned another", [](FileDescriptor& fd) { fd = FileDescriptor(); }},
        {"closed", [](FileDescriptor& fd) { EXPECT_TRUE(fd.close()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pipe pipe;
        ASSERT_TRUE(pipe.made());
        FileDescriptor fd(pipe.writer);
        EXPECT_FALSE(pipe.writerClosed());
        c.letGo(fd);
        EXPECT_TRUE(pipe.writerClosed());
    }
}

TEST(FileDescriptor, AMovedOrReleasedDescriptorStaysOpenWithItsNewOwner) {
    Pipe pipe;
    ASSERT_TRUE(pipe.made());
    std::optional<FileDescriptor> first(std::in_place, pipe.writer);
    FileDescriptor second(std::move(*first));
    first.reset();
    EXPECT_EQ(second.get(), pipe.writer);
    EXPECT_FALSE(pipe.writerClosed()) << "the moved-from owner closed it";

    int released = second.release();
    EXPECT_FALSE(second.isOpen());
    second.reset();
    EXPECT_FALSE(pipe.writerClosed()) << "the owner closed what it released";
    ASSERT_EQ(::close(released), 0);
    EXPECT_TRUE(pipe.writerClosed());
}

TEST(FileDescriptor, AFailedOpenHoldsNothingAndItsCloseSaysSo) {
    FileDescriptor failed(::open("/nonexistent/tallowmark", O_RDONLY | O_CLOEXEC));
    EXPECT_FALSE(failed.isOpen());
    EXPECT_FALSE(failed.close());
    FileDescriptor empty;
    EXPECT_EQ(empty.get(), -1);
    EXPECT_FALSE(empty.close());
}

}  // namespace
