#pragma once
// The shader property ids the game sets, each resolved once on first use.

class ShaderConst {
  public:
    static int FOG_COLOR();          // "_FogColor"
    static int FOG_START();          // "_FogStart"
    static int FOG_lENGTH();         // "_FogLength"
    static int FOG_START_LINEAR();   // "_FogStartLinear"
    static int FOG_LENGTH_LINEAR();  // "_FogLengthLinear"
    static int EYES_FALLOF();        // "_EyesFalloff"
    static int BLEND();              // "_Blend"
    static int MAIN_TEX();           // "_MainTex"
    static int TINT_COLOR();         // "_TintColor"
    static int COLOR();              // "_Color"
};
