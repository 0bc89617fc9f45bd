#pragma once
// The axis residual that reproduces a saved local matrix bit for bit.
#include "platform/math/matrix.h"

namespace vorlan {

// Changes the residual axis (an estimate on entry) until turn x residual,
// scaled by `scale` and rounded as SceneObject::GetLocalMatrix rounds it, gives
// `wanted` bit for bit; false, keeping the nearest found, where none turns up.
// The rounding of the product leaves such an axis a few float steps from the
// exact solution, in steps of the residual where its components are large and
// of the axis where they cancel, so both kinds of step are tried.
bool FitResidualAxis(const Matrix& turn, float scale, const Vector& wanted, Vector& residual);

}  // namespace vorlan
