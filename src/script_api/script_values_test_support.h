#pragma once
// Scripts whose results are numbers: test() fills the global array out, and
// the test reads its items back at full precision.
#include <string>
#include <vector>

#include "script/script_interface.h"
#include "script_api/script_api_test_support.h"

namespace vorlan::test {

class ScriptValuesTest : public ScriptApiTest {
 protected:
  std::vector<double> Run(const std::string& source) {
    EXPECT_EQ(Compile("var out;\n" + source), 1) << console.Text();
    int32_t ok = 0;
    const std::string output = Call("test", {}, &ok);
    EXPECT_EQ(ok, 1) << output;
    std::vector<double> values;
    const ScriptValue* out = FindScriptGlobal(&engine, "out");
    for (int32_t i = 0; out && out->type == SV_ARRAY && i < out->GetLength(); ++i)
      values.push_back(out->GetItem(i)->GetFloat());
    return values;
  }
};

}  // namespace vorlan::test
