/*
 * Hands out one identifier per combination of kind, prefix, name and suffix, and remembers it so
 * that later requests get the same text. A new combination is turned into a plain identifier first
 * and numbered only if that is already used.
 */
#include "filters/kit/def_names.h"

#include <algorithm>
#include <vector>

#include "filters/kit/export_identifiers.h"

namespace vorlan {

namespace {

// The 8 spare bytes leave room for the terminator and the '_' put behind a keyword, and give an
// empty text a buffer.
std::string PlainIdentifier(const std::string& text) {
  std::vector<char> buffer(text.begin(), text.end());
  buffer.resize(text.size() + 8, 0);
  MakeIdentifier(buffer.data(), int32_t(buffer.size()));
  return buffer.data();
}

}  // namespace

void DefNames::Claim(const char* name) { claimed_.insert(PlainIdentifier(name ? name : "")); }

const char* DefNames::Get(const char* prefix, const char* name, int32_t suffix, int32_t kind) {
  prefix = prefix ? prefix : "";
  name = name ? name : "";
  std::string key;
  key.reserve(64);
  key += char('0' + kind);
  key += prefix;
  // The separator keeps "FACESET_" + "B" apart from "" + "FACESET_B".
  key += '\1';
  key += name;
  key += '\1';
  key += std::to_string(suffix);
  auto known = byKey_.find(key);
  if (known != byKey_.end()) return known->second.c_str();

  std::string text = std::string(prefix) + name;
  if (suffix >= 0) text += "_" + std::to_string(suffix);
  const std::string base = PlainIdentifier(text);
  std::string candidate = base;
  ++tries_;
  // Claims are not looked at here, so a claimed name still goes to its first asker.
  if (used_.count(candidate)) {
    int32_t& next = nextSuffix_[base];
    do {
      ++tries_;
      const std::string number = "_" + std::to_string(++next);
      // With a limit of 31, a 31-character base and "_1" keep 31 - 2 = 29 characters; at least one
      // always stays.
      const size_t keep = limit_ > 0 && base.size() + number.size() > size_t(limit_)
                              ? std::max<size_t>(size_t(limit_), number.size() + 1) - number.size()
                              : base.size();
      candidate = base.substr(0, keep) + number;
    } while (used_.count(candidate) || claimed_.count(candidate));
  }
  used_.insert(candidate);
  return byKey_.emplace(std::move(key), std::move(candidate)).first->second.c_str();
}

}  // namespace vorlan
