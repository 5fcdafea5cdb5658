/*
 * Tests two small bridges: an alert wrapper whose OK writes its binding and whose Cancel writes
 * nothing, and a text field coordinator that writes the whole text on every selection change. A
 * recording binding shares its value and write log through shared pointers, so the copies handed
 * to the bridges report back to the test.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Tallowmark/bridges/SuperAlert.hpp"
#include "Tallowmark/bridges/YYTextField.hpp"
#include "platform/foundation/Localization.hpp"
#include "platform/ui/layout/Spacer.hpp"
#include "platform/ui/testing/TestHost.hpp"
#include "support/ManualTime.hpp"

namespace {

// A text binding that remembers every write.
struct RecordedText {
    // Starts as "before" so a test can tell that Cancel left the value untouched.
    std::shared_ptr<std::string> value = std::make_shared<std::string>("before");
    std::shared_ptr<std::vector<std::string>> writes = std::make_shared<std::vector<std::string>>();
    // Both lambdas capture the shared pointers, so every copy of the binding reads and writes the
    // same value and log.
    ui::Binding<std::string> binding() const {
        return {[value = value] { return *value; },
                [value = value, writes = writes](std::string text) {
                    writes->push_back(text);
                    *value = std::move(text);
                }};
    }
};

class SuperAlertTest : public testsupport::ManualTime {
  protected:
    ui::TestHost host;
    RecordedText folderName;
    // The alert needs a foreground host window in English, so setup shows an empty spacer and
    // brings it forward before any test presents.
    void SetUp() override {
        ManualTime::SetUp();
        foundation::setLanguageForTests("en");
        host.show([] { return ui::Spacer(); });
        host.host().makeForeground();
    }
    tallowmark::SuperAlert alert() const { return {folderName.binding(), "New folder", "Name it"}; }
};

TEST_F(SuperAlertTest, OkWritesTheFieldEvenUntouched) {
    ASSERT_TRUE(alert().present());
    host.pump();
    ASSERT_TRUE(host.alertShown());
    EXPECT_EQ(host.alertTitle(), "New folder");
    ASSERT_TRUE(host.tapAlertButton("OK"));
    // OK on an untouched field still writes once, with the empty string, rather than skipping the
    // write.
    EXPECT_EQ(*folderName.writes, std::vector<std::string>{""});

    ASSERT_TRUE(alert().present());
    host.pump();
    ASSERT_TRUE(host.typeInAlert("Trips"));
    ASSERT_TRUE(host.tapAlertButton("OK"));
    EXPECT_EQ(*folderName.value, "Trips");
}

TEST_F(SuperAlertTest, CancelWritesNothing) {
    ASSERT_TRUE(alert().present());
    host.pump();
    ASSERT_TRUE(host.typeInAlert("Trips"));
    ASSERT_TRUE(host.tapAlertButton("Cancel"));
    EXPECT_TRUE(folderName.writes->empty());
    EXPECT_EQ(*folderName.value, "before");
    // The coordinator writes through the wrapper's own binding.
    alert().makeCoordinator().parent.folderName.set("from the coordinator");
    EXPECT_EQ(*folderName.value, "from the coordinator");
}

TEST(YYTextFieldCoordinator, EveryCaretMoveWritesTheWholeText) {
    RecordedText text;
    tallowmark::YYTextField::Coordinator coordinator(text.binding());
    coordinator.textFieldDidChangeSelection("abc");
    coordinator.textFieldDidChangeSelection("abc");  // caret moved, text unchanged
    // Two identical writes show the coordinator does not compare with the previous text.
    EXPECT_EQ(*text.writes, (std::vector<std::string>{"abc", "abc"}));
}

}  // namespace
