#pragma once
// Runs a fixed Python script over a text input and answers its output, for tests
// that check our numbers against Python's own libraries (scipy, colorsys,
// fractions). The system interpreter comes first: apt installs the libraries
// there, and a per-user interpreter earlier on PATH may lack them.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "temp_folder.h"

namespace vorlan::test {

struct PythonResult {
  bool ran = false;      // the interpreter started and the script exited with 0
  std::string output;    // its standard output
  std::string problem;   // what went wrong, for the test's failure message
};

inline std::string PythonInterpreter() {
  return access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
}

// The script reads the input from standard input. A script that needs a library
// should exit with code 3 when the import fails, so that the message names it.
inline PythonResult RunPythonScript(const std::string& script, const std::string& input) {
  PythonResult result;
  const TempFolder folder("python");
  if (!folder.Made()) {
    result.problem = "cannot create a temporary folder";
    return result;
  }
  const std::string scriptPath = folder.Path("check.py");
  const std::string inputPath = folder.Path("input.txt");
  const std::string outputPath = folder.Path("output.txt");
  const std::string errorPath = folder.Path("errors.txt");
  std::ofstream(scriptPath) << script;
  std::ofstream(inputPath) << input;
  const std::string command = PythonInterpreter() + " " + scriptPath + " < " + inputPath +
                              " > " + outputPath + " 2>" + errorPath;
  const int status = std::system(command.c_str());
  std::stringstream out, err;
  out << std::ifstream(outputPath).rdbuf();
  err << std::ifstream(errorPath).rdbuf();
  result.output = out.str();
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 0) {
    result.ran = true;
  } else if (code == 127) {
    result.problem = "python3 is not installed (scripts/install-deps installs it)";
  } else if (code == 3) {
    result.problem = "a Python library is missing (scripts/install-deps installs it): " + err.str();
  } else {
    result.problem = "the Python check failed with code " + std::to_string(code) + ": " + err.str();
  }
  return result;
}

}  // namespace vorlan::test
