#pragma once
// The colour and shading functions of script shaders and plug-ins: HSV and
// RGB conversion, and Mix, Step, Pulse, Clamp, BoxStep, SmoothStep, Modulo,
// GammaCorrect, Bias and Gain. Arguments are taken as floats, the arithmetic
// runs in double, results are stored as floats; where it gives no finite
// number (a pole) the answer is 0.
#include <cstdint>

namespace vorlan {

class ScriptEngine;

// HSVtoRGB, RGBtoHSV.
int32_t RegisterColourConversions(ScriptEngine* engine);
// Mix .. Gain.
int32_t RegisterShadingFunctions(ScriptEngine* engine);

}  // namespace vorlan
