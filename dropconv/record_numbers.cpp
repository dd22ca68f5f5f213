/*
 * Number text for the record reader: commas become points, ScanNumber reads either the leading
 * number of a text or a whole trimmed text as one number, and values are turned back into text
 * with a point as the separator.
 */
#include "dropconv/record_numbers.hpp"

#include <cmath>
#include <limits>

#include "common/numtext.hpp"

namespace keld {

namespace {
bool Blank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

std::string WithPoint(std::string s) {
  for (char& c : s)
    if (c == ',') c = '.';
  return s;
}

double LeadingNumber(std::string_view text) {
  const NumberScan s = ScanNumber(text, true);
  if (!s.beyond) return s.value;
  // A scan marked beyond keeps only its sign: a negative value gives minus infinity, any other
  // value plus infinity.
  return s.value < 0 ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

std::optional<double> WholeNumber(std::string_view text) {
  // Only spaces and tabs are trimmed, at both ends.
  size_t b = 0, e = text.size();
  while (b < e && Blank(text[b])) ++b;
  while (e > b && Blank(text[e - 1])) --e;
  std::string_view core = text.substr(b, e - b);
  const NumberScan s = ScanNumber(core, false);
  // Refused when no digit was seen, when the scan went beyond, or when text is left after the
  // number, so "24 ch" gives nullopt.
  if (!s.digits || s.beyond || s.used != core.size()) return std::nullopt;
  return s.value;
}

std::optional<float> ToSingle(double v) { return CSng(v); }

std::string NumberText(double v) { return WithPoint(CStr(v)); }
std::string SingleText(float v) { return WithPoint(CStrSingle(v)); }

}  // namespace keld
