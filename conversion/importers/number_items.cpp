/*
 * Phrases the refusals of number items, each prefixed by the item's line, its place in that line
 * and its first 40 characters.
 */
#include "conversion/importers/number_items.hpp"

namespace keld::conversion {

namespace {
std::string Where(const ItemPlace& at, std::string_view item) {
  return "Line " + std::to_string(at.line) + ", value " + std::to_string(at.value) + ": \"" +
         std::string(item.substr(0, 40)) + "\"";
}
}  // namespace

std::string NotANumberText(const ItemPlace& at, std::string_view item) { return Where(at, item) + " is not a number"; }

std::optional<std::string> NumberItemRefusal(std::string_view item, const ItemPlace& at, bool fits,
                                             const char* what) {
  // A blank item of only spaces, tabs or CR skips the numeric test, so only `fits` can refuse it.
  if (item.find_first_not_of(" \t\r") != std::string_view::npos && !IsNumeric(item)) return NotANumberText(at, item);
  if (!fits) return Where(at, item) + " does not fit " + what;
  return std::nullopt;
}

}  // namespace keld::conversion
