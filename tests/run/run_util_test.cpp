/*
 * Checks that a cached component lookup gives the same AudioSource as a direct getComponent call
 * while sources are added and destroyed and the queried object changes. One cache serves the whole
 * sequence, so each check starts from what the earlier ones left in it.
 */
#include <gtest/gtest.h>

#include "engine/Audio.h"
#include "run/RunUtil.h"
#include "support/EngineFixture.h"

namespace hftest {
namespace {

using engine::AudioSource;
using engine::GameObject;

class ComponentCacheTest : public EngineFixture {};

// Every way the first source of an object can change: the answer always matches a fresh lookup.
TEST_F(ComponentCacheTest, GivesWhatAFreshLookupGivesAfterEveryChange) {
    hf::run::ComponentCache<AudioSource> cache;
    GameObject& a = GameObject::create("a");
    GameObject& b = GameObject::create("b");
    auto same = [&](GameObject* g) { return cache.get(g) == (g ? g->getComponent<AudioSource>() : nullptr); };

    EXPECT_EQ(cache.get(nullptr), nullptr);
    EXPECT_TRUE(same(&a)) << "none yet";
    AudioSource& first = a.addComponent<AudioSource>();
    EXPECT_EQ(cache.get(&a), &first) << "added after a miss";
    AudioSource& second = a.addComponent<AudioSource>();
    EXPECT_EQ(cache.get(&a), &first) << "a later one does not come first";
    EXPECT_TRUE(same(&b)) << "another object";
    b.addComponent<AudioSource>();
    // The check before this add cached a miss for b, so the cache has to notice the new source.
    EXPECT_TRUE(same(&b));
    EXPECT_EQ(cache.get(&a), &first) << "back to the first object";
    engine::destroy(&first);
    EXPECT_EQ(cache.get(&a), &first) << "still there until the end of the frame";
    // Destruction takes effect as the frame ends, which makes the second source the first one.
    runFrames(1);
    EXPECT_EQ(cache.get(&a), &second) << "the first one gone";
    engine::destroy(&a);
    runFrames(1);
    GameObject& c = GameObject::create("c");  // may take the freed place
    EXPECT_TRUE(same(&c));
}

}  // namespace
}  // namespace hftest
