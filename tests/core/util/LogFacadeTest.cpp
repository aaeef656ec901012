#include <gtest/gtest.h>

#include "core/util/Log.h"
#include "support/LogCapture.h"

namespace {

TEST(LogFacade, AcceptsEveryCallAndWritesNothing) {
    LogCapture log;
    int evaluated = 0;
    auto arg = [&] { return ++evaluated; };
    Tavlin::Core::Log::Debug("d");
    Tavlin::Core::Log::Info("{0} {1}", arg(), "x");
    Tavlin::Core::Log::Warning("{5}", arg());  // not even formatted, so a bad index is no error
    Tavlin::Core::Log::Error("e");
    Tavlin::Core::Debug::Assert(false);
    Tavlin::Core::Debug::Break();
    EXPECT_EQ(evaluated, 2);
    EXPECT_EQ(log.count(), 0u);
}

}  // namespace
