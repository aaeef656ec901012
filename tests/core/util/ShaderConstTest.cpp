/*
 * Checks that each ShaderConst accessor returns the id the engine gives to its shader property,
 * that the ids differ, and that they still match after the engine is replaced.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/util/ShaderConst.h"
#include "engine/Material.h"
#include "support/EngineFixture.h"

namespace {

class ShaderConstTest : public hftest::EngineFixture {};

TEST_F(ShaderConstTest, EachIdIsTheEnginesIdOfItsPropertyAndStaysTheSame) {
    struct Case {
        int (*id)();
        const char* property;
    };
    const Case cases[] = {
        {&ShaderConst::FOG_COLOR, "_FogColor"},
        {&ShaderConst::FOG_START, "_FogStart"},
        {&ShaderConst::FOG_lENGTH, "_FogLength"},
        {&ShaderConst::FOG_START_LINEAR, "_FogStartLinear"},
        {&ShaderConst::FOG_LENGTH_LINEAR, "_FogLengthLinear"},
        {&ShaderConst::EYES_FALLOF, "_EyesFalloff"},
        {&ShaderConst::BLEND, "_Blend"},
        {&ShaderConst::MAIN_TEX, "_MainTex"},
        {&ShaderConst::TINT_COLOR, "_TintColor"},
        {&ShaderConst::COLOR, "_Color"},
    };
    // Two accessors that named the same property would collapse into one entry and leave the set
    // smaller than the table.
    std::set<int> distinct;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        const int id = c.id();
        EXPECT_EQ(id, engine::Shader::propertyToID(c.property));
        EXPECT_EQ(engine::Shader::propertyName(id), c.property);
        distinct.insert(id);
    }
    EXPECT_EQ(distinct.size(), std::size(cases));

    // A value set through the id is the one a material reads by name.
    auto material = engine::Material::create();
    // Writing by id and reading through color() shows that the id reaches the property the
    // material itself uses.
    material->setColor(ShaderConst::COLOR(), engine::Color{0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(material->color(), (engine::Color{0.25f, 0.5f, 0.75f, 1.0f}));

    // An id kept from the first engine must still agree with what the new one answers.
    makeEngine();
    for (const Case& c : cases) EXPECT_EQ(c.id(), engine::Shader::propertyToID(c.property)) << c.property;
}

}  // namespace
