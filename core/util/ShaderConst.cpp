/*
 * Hands out the numeric ids of shader properties, so that the names are looked up once and not on
 * each use. Every accessor reads one field of a shared table, and the first call to any accessor
 * fills the whole table.
 */
#include "core/util/ShaderConst.h"

#include "engine/Material.h"

namespace {

struct Ids {
    int fogColor, fogStart, fogLength, fogStartLinear, fogLengthLinear, eyesFalloff, blend, mainTex,
        tintColor, color;
};

// Resolved together the first time any of them is read; the engine keeps ids stable for the process.
const Ids& ids() {
    using engine::Shader;
    // Aggregate initialization goes by position, so this order must match the fields of Ids; since
    // each is an int, a swapped pair would compile and return another property's id.
    static const Ids table{
        Shader::propertyToID("_FogColor"),        Shader::propertyToID("_FogStart"),
        Shader::propertyToID("_FogLength"),       Shader::propertyToID("_FogStartLinear"),
        Shader::propertyToID("_FogLengthLinear"), Shader::propertyToID("_EyesFalloff"),
        Shader::propertyToID("_Blend"),           Shader::propertyToID("_MainTex"),
        Shader::propertyToID("_TintColor"),       Shader::propertyToID("_Color"),
    };
    return table;
}

}  // namespace

int ShaderConst::FOG_COLOR() {
    return ids().fogColor;
}
int ShaderConst::FOG_START() {
    return ids().fogStart;
}
int ShaderConst::FOG_lENGTH() {
    return ids().fogLength;
}
int ShaderConst::FOG_START_LINEAR() {
    return ids().fogStartLinear;
}
int ShaderConst::FOG_LENGTH_LINEAR() {
    return ids().fogLengthLinear;
}
int ShaderConst::EYES_FALLOF() {
    return ids().eyesFalloff;
}
int ShaderConst::BLEND() {
    return ids().blend;
}
int ShaderConst::MAIN_TEX() {
    return ids().mainTex;
}
int ShaderConst::TINT_COLOR() {
    return ids().tintColor;
}
int ShaderConst::COLOR() {
    return ids().color;
}
