/*
 * Checks the pool of reusable string builders, the formatter and scope that borrow from it, and
 * the hook that shows logged errors. The pool outlives a single test, so pool sizes are compared
 * with the count taken at the start.
 */
#include <gtest/gtest.h>

#include "core/util/QXAssertError.h"
#include "core/util/StringUtils.h"
#include "support/LogCapture.h"

namespace {

TEST(StringUtils, BuildersComeBackEmptyToThePool) {
    const std::size_t start = StringUtils::PooledCount();
    std::unique_ptr<std::string> a = StringUtils::PopStringBuilder();
    std::unique_ptr<std::string> b = StringUtils::PopStringBuilder();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    a->assign(100, 'x');
    std::string* raw = a.get();
    StringUtils::PushStringBuilder(std::move(a));
    StringUtils::PushStringBuilder(std::move(b));
    StringUtils::PushStringBuilder(nullptr);
    // The sum holds when the pool starts with one builder: the first pop takes it, the second
    // makes a new one, and both come back, so 1 becomes 2. The null push adds nothing.
    EXPECT_EQ(StringUtils::PooledCount(), start + 1);
    // The returned builder is dropped and freed here, which leaves the first one on top for the
    // next pop.
    StringUtils::PopStringBuilder();  // b, last in
    std::unique_ptr<std::string> again = StringUtils::PopStringBuilder();
    EXPECT_EQ(again.get(), raw);
    EXPECT_TRUE(again->empty());
    EXPECT_GE(again->capacity(), 100u);  // storage kept for reuse
    StringUtils::PushStringBuilder(std::move(again));
}

TEST(StringUtils, FormatReturnsItsBuilderOnSuccessAndFailure) {
    const std::size_t start = StringUtils::PooledCount();
    const hf::FormatResult ok = StringUtils::Format("{0}/{1:N0}", "a", 1234);
    EXPECT_TRUE(ok.ok);
    EXPECT_EQ(ok.text, "a/1,234");
    EXPECT_EQ(StringUtils::PooledCount(), start);
    // {3} has no matching argument. The failing path must hand its builder back too, or each bad
    // format would drain the pool.
    const hf::FormatResult bad = StringUtils::Format("{3}", 1);
    EXPECT_FALSE(bad.ok);
    EXPECT_FALSE(bad.error.empty());
    EXPECT_EQ(StringUtils::PooledCount(), start);
}

TEST(SharedStringBuilderScope, BorrowsOnFirstUseAndReturnsOnDispose) {
    const std::size_t start = StringUtils::PooledCount();
    {
        // Nothing was borrowed, so disposing must not add a builder.
        SharedStringBuilderScope unused;
        EXPECT_EQ(unused.ToString(), "");
        unused.Dispose();
        EXPECT_EQ(StringUtils::PooledCount(), start);
    }
    {
        SharedStringBuilderScope scope;
        scope.Builder() += "ab";
        scope.Builder() += "c";
        EXPECT_EQ(scope.ToString(), "abc");
        // Borrowing from an empty pool creates a builder, so the count stays at 0 and grows to 1
        // on return.
        EXPECT_EQ(StringUtils::PooledCount(), start == 0 ? 0 : start - 1);
    }
    EXPECT_EQ(StringUtils::PooledCount(), start == 0 ? 1 : start);
    SharedStringBuilderScope disposed;
    disposed.Builder() = "x";
    disposed.Dispose();
    EXPECT_EQ(disposed.ToString(), "");
}

TEST(QXAssertError, LogsTheErrorAndShowsItThroughTheHook) {
    LogCapture log;
    QXAssertError::PopupHook previous = QXAssertError::SetPopupHook(nullptr);
    QXAssertError::LogErrorPopup("first", true);
    ASSERT_EQ(log.count(), 1u);
    EXPECT_EQ(log.lines()[0].type, engine::LogType::Error);
    EXPECT_EQ(log.lines()[0].message, "first");

    std::vector<std::string> shown;
    QXAssertError::SetPopupHook([&](const std::string& e) { shown.push_back(e); });
    QXAssertError::LogErrorPopup("second");
    EXPECT_EQ(shown, (std::vector<std::string>{"second"}));
    EXPECT_EQ(log.count(), 2u);
    // The hook refers to the local list above, so the earlier one is put back before that list
    // goes away.
    QXAssertError::SetPopupHook(previous);
}

}  // namespace
