// For tests with no engine: a fresh run context (folders, culture, time zone, "now", log),
// current for the test's lifetime, so nothing it sets outlives it.
//
//   class DatesTest : public ::testing::Test, public FreshRunContext {};
#pragma once

#include "platform/engine/RunContext.h"

struct FreshRunContext {
    RunContext context;
    RunContext::Use contextInUse{context};
};
