#pragma once
// Lines of random method calls for the randomised tests of the script classes:
// each call sits in a try that catches only the count and kind errors, so any
// other error ends the script and fails the test.
#include <cstdint>
#include <random>
#include <string>

namespace vorlan::test {

template <class Table>
const char* Pick(std::mt19937& random, const Table& table) {
  return table[random() % (sizeof table / sizeof table[0])];
}

// keep callee(up to maxArgs - 1 arguments).
template <class Arguments>
std::string RandomCallLine(std::mt19937& random, const std::string& callee,
                           const Arguments& arguments, int32_t maxArgs, const char* keep) {
  std::string call = callee + "(";
  const int32_t argc = int32_t(random() % uint32_t(maxArgs));
  for (int32_t a = 0; a < argc; ++a) call += (a ? ", " : "") + std::string(Pick(random, arguments));
  return "  try { " + std::string(keep) + call +
         "); } catch (ExToMuchParameter) { } catch (ExToLessParameter) { } catch (ExBadType) { }\n";
}

}  // namespace vorlan::test
