#pragma once
// The NURBS generators' create-command records.

namespace vorlan {

// Names from the string table and the records' start values.
void FillNurbsDefaults();

}  // namespace vorlan
