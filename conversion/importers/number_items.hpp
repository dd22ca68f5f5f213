#pragma once
// Number items of the text files the importers read. Each item is read the
// leading-number way (see common/numtext.hpp: "2.000000E+03" is 2000, "5 m" is
// 5) and an empty one is 0; an item that holds no number, or whose value does
// not fit what it becomes, is refused with its line and its place in the line,
// as the user finds it in an editor.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "common/numtext.hpp"
#include "common/result.hpp"

namespace keld::conversion {

struct ItemPlace {
  int64_t line = 1;   // from 1
  int64_t value = 1;  // the item's place in its line, from 1
};

// `Line 1, value 1: "hello world" is not a number` (the item cut at 40
// characters).
std::string NotANumberText(const ItemPlace& at, std::string_view item);

// Why the item cannot be taken, or nullopt: it holds no number, or (`fits`
// false) its value does not fit `what` ("a 16-bit sample").
std::optional<std::string> NumberItemRefusal(std::string_view item, const ItemPlace& at, bool fits,
                                             const char* what);

// The item's value as `convert` (CInt, CLng, CSng) makes it, or the refusal.
template <typename T>
Result<T> NumberItem(std::string_view item, const ItemPlace& at, std::optional<T> (*convert)(double),
                     const char* what) {
  const std::optional<T> v = convert(Val(item));
  if (auto why = NumberItemRefusal(item, at, v.has_value(), what)) return Result<T>::failure(*why);
  return *v;
}

}  // namespace keld::conversion
