/*
 * SharedInstance<T> keeps at most one instance at a time. get calls the maker only when there is
 * none, existing returns it or null, and drop destroys it so the next get makes a new one. Service
 * records its construction and destruction in a diary, which shows each step.
 */
#include "platform/foundation/SharedInstance.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes down what becomes of it.
struct Service {
    explicit Service(std::vector<std::string>& diary) : diary(diary) { diary.push_back("made"); }
    ~Service() { diary.push_back("gone"); }
    std::vector<std::string>& diary;
};

using SharedService = foundation::SharedInstance<Service>;

TEST(SharedInstance, IsMadeOnceOnFirstUseAndAfreshOnlyAfterItWasDropped) {
    std::vector<std::string> diary;
    // Returns a raw new Service. drop destroys it, as the "gone" entry shows.
    auto make = [&] { return new Service(diary); };
    EXPECT_EQ(SharedService::existing(), nullptr);
    Service& first = SharedService::get(make);
    EXPECT_EQ(&SharedService::get(make), &first);
    EXPECT_EQ(SharedService::existing(), &first);
    EXPECT_EQ(diary, (std::vector<std::string>{"made"}));

    SharedService::drop();
    EXPECT_EQ(SharedService::existing(), nullptr);
    EXPECT_EQ(diary, (std::vector<std::string>{"made", "gone"}));
    SharedService::get(make);
    EXPECT_EQ(diary, (std::vector<std::string>{"made", "gone", "made"}));
    // Leaves no instance behind for later tests.
    SharedService::drop();
    EXPECT_EQ(diary.back(), "gone");
}

}  // namespace
