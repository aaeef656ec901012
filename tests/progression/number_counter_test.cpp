/*
 * Checks three number displays: a counter that spreads an integer over one label per decimal
 * place, an animator that runs a label from one value to another, and one that shows random digits
 * before settling on a given text. The split counter is a plain object, filled by a helper,
 * written by SetCount and read back as one string. The two animators are components that write
 * their label as frames run, so their tests set fields, run a number of 0.02 s frames and then
 * read the label.
 */
#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "engine/Engine.h"
#include "engine/ui/SpriteText.h"
#include "progression/NumberCounterAnimator.h"
#include "support/EngineFixture.h"

namespace hftest {
namespace {

class NumberDisplayTest : public EngineFixture {
  protected:
    // A counter over four nodes, each a shown or hidden object with a digit label.
    SplitDigitCounter makeCounter(int nodes) {
        // The nodes are built from addresses of engine objects, so returning the counter by value
        // leaves it writing to the same labels.
        SplitDigitCounter c;
        for (int i = 0; i < nodes; ++i) {
            engine::GameObject& go = engine::GameObject::create("digit" + std::to_string(i));
            c.numberNode.push_back({&go, &go.addComponent<engine::SpriteText>()});
        }
        return c;
    }
    // A plain-number counter from `from` to `to` writing into a label on its own object.
    static NumberCounterAnimator& makeAnimator(const char* name, int from, int to) {
        engine::GameObject& go = engine::GameObject::create(name);
        auto& label = go.addComponent<engine::SpriteText>();
        auto& counter = go.addComponent<NumberCounterAnimator>();
        counter.text = &label;
        counter.textFormat = NumberCounterAnimator::Format::NONE;
        counter.minValue = from;
        counter.maxValue = to;
        return counter;
    }
    // The nodes from node 0 up: the digit shown, or "-" for a hidden node.
    static std::string shown(const SplitDigitCounter& c) {
        // Units come first, so 305 reads as "503" and a hidden node keeps its place in the string.
        std::string s;
        for (const auto& n : c.numberNode) s += n.groupBase->activeSelf() ? n.value->text() : "-";
        return s;
    }
};

TEST_F(NumberDisplayTest, SplitDigitsFollowTheDigitTable) {
    struct Case {
        int count;
        int nodes;
        bool alignLeft, alwaysDigits;
        int minimumPlaces;
        const char* nodesShown;  // node 0 (units) first
    };
    // With -1 there is no minimum, so 0 hides every node; a minimum of 3 pads 7 to "700-". Left
    // alignment moves the spare nodes to the units end: 305 on four nodes leaves one spare and
    // gives "-503". A negative count shows zeros on all nodes, and a count too long for its nodes
    // keeps the low digits, so 123456 gives "6543".
    const Case cases[] = {
        {305, 4, false, false, -1, "503-"},
        {305, 4, true, false, -1, "-503"},
        {0, 4, false, false, -1, "----"},
        {0, 4, false, false, 1, "0---"},
        {0, 4, false, true, -1, "0000"},
        {7, 4, false, false, 3, "700-"},
        {-42, 4, false, false, -1, "0000"},
        {123456, 4, false, false, -1, "6543"},
        {10, 3, false, false, -1, "01-"},
        {9, 3, true, false, -1, "--9"},
        {INT_MAX, 12, false, false, -1, "7463847412--"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " on " + std::to_string(c.nodes));
        SplitDigitCounter counter = makeCounter(c.nodes);
        counter.alignLeft = c.alignLeft;
        counter.alwaysDisplayDigits = c.alwaysDigits;
        counter.alwaysDisplayDigitNumber = c.minimumPlaces;
        counter.SetCount(c.count);
        EXPECT_EQ(shown(counter), c.nodesShown);
    }
}

TEST_F(NumberDisplayTest, ACounterReachesItsEndInOneSecondOfGameTimeAndStandsStillWhenPaused) {
    NumberCounterAnimator& counter = makeAnimator("coins", 120, 240);
    engine::SpriteText& label = *counter.text;
    runFrames(1);
    EXPECT_EQ(label.text(), "120");
    // The label is one step behind the progress: the first frame wrote 120 and counted its 0.02 s
    // afterwards. The next frame shows 120 + 0.02 x 120 = 122.4, cut to 122, and a time scale of 0
    // then adds nothing more.
    engine::Time::setTimeScale(0.0f);
    runFrames(10);
    EXPECT_EQ(label.text(), "122");  // the first frame's 0.02 s, then nothing
    engine::Time::setTimeScale(1.0f);
    // 60 frames make 1.2 s, more than the 0.98 s still to go, so this also shows that the value
    // holds at its end.
    runFrames(60);
    EXPECT_EQ(label.text(), "240");
    EXPECT_EQ(counter.CurrentValue(), 240);

    // For -10..0 at 0.55 the exact value is -4.5, which truncates to -4, where rounding down would
    // give -5. In the INT_MIN..INT_MAX cases the distance between the ends does not fit in an int
    // and a float cannot hold INT_MAX.
    struct Case {
        int from, to;
        float percent;
        int value;
    };
    // Clamped to both ends, truncated towards zero, exact at the ends of the int range.
    for (Case c :
         {Case{0, 10, -1.0f, 0}, Case{0, 10, 0.55f, 5}, Case{0, 10, 2.0f, 10}, Case{-10, 0, 0.55f, -4},
          Case{INT_MIN, INT_MAX, 1.0f, INT_MAX}, Case{INT_MAX, INT_MIN, 1.0f, INT_MIN}}) {
        SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to) + " at " +
                     std::to_string(c.percent));
        counter.minValue = c.from;
        counter.maxValue = c.to;
        // No frame runs between setting the fields and reading the value, so CurrentValue has to
        // work from the fields as they are now.
        counter.percent = c.percent;
        EXPECT_EQ(counter.CurrentValue(), c.value);
    }
    EXPECT_EQ(NumberCounterAnimator::FormatValue(25, NumberCounterAnimator::Format::DISTANCE).back(), 'm');
}

TEST_F(NumberDisplayTest, AStandingCounterRewritesItsTextAndFollowsAFormatChange) {
    // With equal ends progress cannot change the number, so a changed label can only come from the
    // text being written again.
    NumberCounterAnimator& counter = makeAnimator("distance", 1500, 1500);
    engine::SpriteText& label = *counter.text;
    runFrames(1);
    EXPECT_EQ(label.text(), "1500");
    label.setText("overwritten");
    runFrames(1);
    EXPECT_EQ(label.text(), "1500") << "the counter writes its text every frame";
    counter.textFormat = NumberCounterAnimator::Format::DISTANCE;
    runFrames(1);
    EXPECT_EQ(label.text(), "1500m");
    counter.minValue = counter.maxValue = 20;
    runFrames(1);
    EXPECT_EQ(label.text(), "20m");
}

TEST_F(NumberDisplayTest, ARollingNumberChangesOnRealTimeThenFallsBackToItsText) {
    engine::GameObject& go = engine::GameObject::create("roll");
    auto& label = go.addComponent<engine::SpriteText>();
    auto& roll = go.addComponent<RandomNumberAnimator>();
    roll.text = &label;
    roll.digits = 4;
    roll.changeRate = 0.1f;
    roll.animationLength = 0.5f;
    runFrames(1);
    EXPECT_FALSE(roll.active);
    // The text given here is held back until the rolling ends.
    roll.Activate("15");
    std::set<std::string> seen;
    int frames = 0;
    // The limit of 100 frames ends the loop even if the animator stays active.
    while (roll.active && frames < 100) {
        runFrames(1);
        ++frames;
        seen.insert(label.text());
        for (char ch : label.text()) EXPECT_TRUE(ch >= '1' && ch <= '9') << label.text();
    }
    EXPECT_FALSE(roll.active);
    // 0.5 s of 0.02 s frames, a new number every 0.1 s of real time.
    EXPECT_EQ(frames, 26);
    // 0.5 / 0.1 gives about five changes, and random numbers may repeat, so the count of different
    // texts is only bounded.
    EXPECT_GE(seen.size(), 3u);
    EXPECT_LE(seen.size(), 6u);
    runFrames(1);
    EXPECT_EQ(label.text(), "15");
}

}  // namespace
}  // namespace hftest
