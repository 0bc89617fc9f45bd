#pragma once
// The names one written file defines and refers to (VRML's DEF names, DirectX's
// data objects). Each (kind, prefix, name, suffix) gets one identifier, the
// same every time it is asked for, so a reference (USE, ROUTE, { name }) finds
// what was defined; no two of them get the same identifier, even
// where names differ only in characters that identifiers cannot hold ("A.0001"
// and "A_0001") or where a prefixed name meets another name ("FACESET_" + "B"
// and "FACESET_B"). A name already taken gets "_1", "_2", ... behind it; the
// first to ask keeps the plain identifier, and numbers pass over identifiers
// claimed for names that other objects hold as they are. With a limit, a name given a number
// is cut so that it fits, as readers that cut names would make two of one.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace vorlan {

class DefNames {
 public:
  // limit: the most characters of a numbered identifier (0: no limit).
  explicit DefNames(int32_t limit = 0) : limit_(limit) {}
  // The identifier of prefix + name (+ "_" + suffix when suffix is 0 or more).
  // kind separates names of the writer's own (such as its timer) from object
  // names that happen to read alike.
  const char* Get(const char* prefix, const char* name, int32_t suffix = -1, int32_t kind = 0);
  // Keeps name's plain identifier from the numbers given to other names, so a
  // name met later ("A_0001_1") is not taken by a clash met earlier ("A.0001"
  // and "A_0001").
  void Claim(const char* name);
  // Identifiers made so far; candidates tried, for the tests' count of work.
  int32_t Count() const { return int32_t(used_.size()); }
  int64_t Tries() const { return tries_; }

 private:
  std::unordered_map<std::string, std::string> byKey_;
  std::unordered_set<std::string> used_;
  std::unordered_set<std::string> claimed_;
  // Per identifier met twice, the next suffix to try, so many equal names
  // cost one try each.
  std::unordered_map<std::string, int32_t> nextSuffix_;
  int64_t tries_ = 0;
  int32_t limit_ = 0;
};

}  // namespace vorlan
