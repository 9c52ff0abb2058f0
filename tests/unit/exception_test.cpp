/*
 * Checks that Exception returns its message through both message and what. It also checks that it
 * captures the stack at the throw, innermost frame first, leaving out the constructor's own frame.
 */
#include "platform/exception.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// noinline keeps this function's frame on the stack, so its name can be found in the trace.
[[gnu::noinline]] void throw_from_deep_inside() {
    throw Exception("No themes found");
}

TEST(Exception, CarriesItsMessage) {
    const Exception error("No themes found");
    EXPECT_EQ(error.message(), "No themes found");
    EXPECT_STREQ(error.what(), "No themes found");
}

TEST(Exception, KeepsTheStackWhereItWasThrown) {
    try {
        throw_from_deep_inside();
        FAIL() << "nothing was thrown";
    } catch (const Exception& error) {
        const std::string text = error.message_and_stack_trace();
        // rfind with position 0 matches only at the start, so this tests that the text begins with
        // the message followed by the first frame.
        EXPECT_EQ(text.rfind("No themes found\n    at ", 0), 0U) << text;
        const auto thrower = text.find("throw_from_deep_inside");
        const auto caller = text.find("KeepsTheStackWhereItWasThrown");
        ASSERT_NE(thrower, std::string::npos) << text;
        ASSERT_NE(caller, std::string::npos) << text;
        EXPECT_LT(thrower, caller) << "the innermost frame comes first";
        EXPECT_EQ(text.find("Exception::Exception"), std::string::npos)
            << "the constructor's own frame is noise";
    }
}

}  // namespace
