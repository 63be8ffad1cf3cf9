// A reader of Apple's binary property lists ("bplist00"), enough for what a
// picture's metadata carries: integers, reals, booleans, strings, arrays and
// dictionaries. Portable; anything malformed reads as nothing.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bplist {

struct Value {
  enum class Kind { kNone, kBool, kInt, kReal, kString, kArray, kDict } kind = Kind::kNone;
  bool boolean = false;
  int64_t integer = 0;
  double real = 0;
  std::string string;  // ASCII as it is; UTF-16 strings as UTF-8
  std::vector<Value> array;
  std::map<std::string, Value> dict;

  // The number an integer or a real holds.
  std::optional<double> Number() const;
  // The member `key` of a dictionary, or null.
  const Value* Get(const std::string& key) const;
};

// The top object of `data`, or nothing where it is not a well-formed binary
// property list (a reference out of range, a loop of references, nesting
// deeper than a few levels, sizes past the data).
std::optional<Value> Parse(std::string_view data);

}  // namespace bplist
