/*
 * Checks how success and failure read through Status and Result: both convert to true on success,
 * and a Result built from a failed Status passes on its kind and message.
 */
#include "platform/engine/Status.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

using platform::Result;
using platform::Status;

TEST(Status, ADefaultStatusIsSuccessAndAFailureKeepsItsKindAndReason) {
    const Status ok;
    EXPECT_TRUE(ok);
    EXPECT_TRUE(ok.message.empty());
    const Status failed = Status::Failure(Status::Kind::NotFound, "cannot open /x: missing");
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.kind, Status::Kind::NotFound);
    EXPECT_EQ(failed.message, "cannot open /x: missing");
}

TEST(Result, HoldsAValueOrTheFailureThatSaysWhyThereIsNone) {
    Result<std::unique_ptr<int>> value(std::make_unique<int>(7));
    ASSERT_TRUE(value);
    EXPECT_TRUE(value.GetStatus());
    EXPECT_EQ(**value, 7);
    // The unique_ptr can't be copied, so Value() on the moved result has to hand over ownership.
    const std::unique_ptr<int> taken = std::move(value).Value();
    EXPECT_EQ(*taken, 7);

    const Result<std::string> failed = Status::Failure(Status::Kind::TooLarge, "larger than 4");
    EXPECT_FALSE(failed);
    EXPECT_EQ(failed.GetStatus().kind, Status::Kind::TooLarge);
    EXPECT_EQ(failed.Error(), "larger than 4");
    EXPECT_EQ(failed.ValueOr("fallback"), "fallback");
    EXPECT_THROW((void)failed.Value(), std::logic_error);

    // A success without a value would read as a value that is not there.
    const Result<int> empty = Status{};
    // Built from a successful Status but holding no int, the Result counts as failed and supplies
    // a message of its own.
    EXPECT_FALSE(empty);
    EXPECT_FALSE(empty.Error().empty());
}
