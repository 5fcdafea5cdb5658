// Work held for after the program's first frame: in the order it came once the gate opens, at
// once when the gate is not held.

#include <gtest/gtest.h>

#include <string>

#include "platform/foundation/StartGate.hpp"

using foundation::StartGate;

namespace {

class StartGateTest : public ::testing::Test {
  protected:
    void TearDown() override { StartGate::open(); }
};

TEST_F(StartGateTest, WorkRunsAtOnceWhileTheGateIsNotHeld) {
    std::string ran;
    StartGate::whenOpen([&] { ran += "a"; });
    EXPECT_EQ(ran, "a");
}

TEST_F(StartGateTest, HeldWorkRunsInItsOrderWhenTheGateOpensAndOnlyThen) {
    std::string ran;
    StartGate::hold();
    StartGate::whenOpen([&] {
        ran += "a";
        StartGate::whenOpen([&] { ran += "c"; });  // queued while opening: runs at once
    });
    StartGate::whenOpen([&] { ran += "b"; });
    EXPECT_EQ(ran, "");
    StartGate::open();
    EXPECT_EQ(ran, "acb");
    StartGate::open();
    EXPECT_EQ(ran, "acb") << "work ran twice";
}

}  // namespace
