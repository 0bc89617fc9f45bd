/*
 * Gives scripts colour conversion and shading functions through two adapters that read the
 * arguments, run the arithmetic and narrow the result to float. ConvertColour wraps a conversion
 * that works in place on a vector, and Shading wraps a function over an array of doubles; Mix has
 * its own body because it takes numbers or vectors. The formulas may produce infinity or NaN at
 * their poles, since Finite turns either into 0 on the way out.
 */
#include "script_api/colour_functions.h"

#include <algorithm>
#include <cmath>

#include "platform/math/color.h"
#include "script_api/api_call.h"

namespace vorlan {

namespace {

// The test follows the narrowing, so a double such as 1e39, finite but too large for a float, also
// gives 0.
float Finite(double v) {
  const float f = static_cast<float>(v);
  return std::isfinite(f) ? f : 0.0f;
}

template <void (*Convert)(Vector&)>
void ConvertColour(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(1);
  Vector colour = c.Vec(0);
  Convert(colour);
  c.ReturnVector(Vector(Finite(colour.x), Finite(colour.y), Finite(colour.z)));
}

// a + t (b - a) for two numbers (a real) or two vectors (per component);
// any other pair gives the long 0.
void Mix(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(3);
  // Read before the types of a and b are looked at, so a vector as the third argument raises a
  // type error whatever the first two are.
  const double t = c.Real(2);
  const ScriptValue &a = c.Arg(0), &b = c.Arg(1);
  auto mix = [t](double x, double y) { return Finite(x + t * (y - x)); };
  auto isNumber = [](const ScriptValue& v) { return v.type == SV_LONG || v.type == SV_FLOAT; };
  // The casts hold both numbers to float precision: a long of 16777217 mixes as 16777216.
  if (isNumber(a) && isNumber(b))
    return c.ReturnFloat(mix(float(a.GetFloat()), float(b.GetFloat())));
  if (a.type != SV_VECTOR || b.type != SV_VECTOR) return c.ReturnLong(0);
  Vector u, v;
  a.GetVector(&u);
  b.GetVector(&v);
  c.ReturnVector(Vector(mix(u.x, v.x), mix(u.y, v.y), mix(u.z, v.z)));
}

// Functions of Count numbers giving a real.
template <int32_t Count, double (*F)(const double*)>
void Shading(ScriptEngine* e, ScriptValue** sp, int32_t argc) {
  ApiCall c(e, sp, argc);
  c.Count(Count);
  // Three slots are the most a function here reads, so Count must not exceed 3.
  double v[3] = {};
  for (int32_t i = 0; i < Count; ++i) v[i] = c.Real(i);
  c.ReturnFloat(Finite(F(v)));
}

double Step(const double* v) {
  return v[1] >= v[0] ? 1.0 : 0.0;
}

double Pulse(const double* v) {
  return v[0] <= v[2] && v[2] <= v[1] ? 1.0 : 0.0;
}

// a > b answers a below a and b for everything else.
double Clamp(const double* v) {
  const double a = v[0], b = v[1], x = v[2];
  // std::clamp requires a <= b, so the comparisons are written out. Clamp(2, 1, 1.5) stops at the
  // first test and gives 2, and Clamp(2, 1, 2) passes it and gives 1.
  return x < a ? a : x > b ? b : x;
}

double BoxStep(const double* v) {
  const double t = (v[2] - v[0]) / (v[1] - v[0]);
  // With a = b the quotient is infinite on either side and clamps to 0 or 1; only x = a gives 0 /
  // 0, which is answered with 0.
  return std::isnan(t) ? 0.0 : std::clamp(t, 0.0, 1.0);
}

double SmoothStep(const double* v) {
  const double a = v[0], b = v[1], x = v[2];
  if (x < a) return 0.0;
  // Using >= here means a = b never reaches the division below: x is either under a or at least b.
  if (x >= b) return 1.0;
  const double t = (x - a) / (b - a);
  return t * t * (3.0 - 2.0 * t);
}

// The quotient is truncated in double: beyond 32 bits (b = 0 included) a
// conversion would be undefined.
double Modulo(const double* v) {
  const double a = v[0], b = v[1];
  if (b == 0.0) return 0.0;
  const double r = a - b * std::trunc(a / b);
  // A negative remainder is moved up by b: Modulo(-1, 3) leaves -1 and returns 2.
  return r >= 0.0 ? r : r + b;
}

double GammaCorrect(const double* v) {
  return std::pow(v[1], 1.0 / v[0]);
}

double Bias(const double* v) {
  // The exponent is chosen so that x = 0.5 maps to the bias itself: a bias of 0.25 gives the
  // exponent 2, and 0.5 squared is 0.25.
  return std::pow(v[1], std::log(v[0]) / std::log(0.5));
}

double Gain(const double* v) {
  // A gain of 0.5 gives the exponent 1 and leaves x unchanged; 0.75 gives 2, so x = 0.25 becomes
  // 0.5 * 0.25 = 0.125. Both halves meet at 0.5.
  const double exponent = -std::log2(1.0 - v[0]), x = v[1];
  if (x < 0.5) return 0.5 * std::pow(2.0 * x, exponent);
  return 1.0 - 0.5 * std::pow(2.0 - 2.0 * x, exponent);
}

}  // namespace

int32_t RegisterColourConversions(ScriptEngine* engine) {
  const ScriptFunctionRow rows[] = {{"HSVtoRGB", ConvertColour<HsvToRgb>},
                                    {"RGBtoHSV", ConvertColour<RgbToHsv>}};
  return RegisterScriptFunctions(engine, rows);
}

int32_t RegisterShadingFunctions(ScriptEngine* engine) {
  // The number in each row is the argument count the script must supply, and it has to cover the
  // highest index its function reads.
  const ScriptFunctionRow rows[] = {
      {"Mix", Mix},
      {"Step", Shading<2, Step>},
      {"Pulse", Shading<3, Pulse>},
      {"Clamp", Shading<3, Clamp>},
      {"BoxStep", Shading<3, BoxStep>},
      {"SmoothStep", Shading<3, SmoothStep>},
      {"Modulo", Shading<2, Modulo>},
      {"GammaCorrect", Shading<2, GammaCorrect>},
      {"Bias", Shading<2, Bias>},
      {"Gain", Shading<2, Gain>},
  };
  return RegisterScriptFunctions(engine, rows);
}

}  // namespace vorlan
