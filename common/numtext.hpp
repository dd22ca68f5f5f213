#pragma once
// Numbers read from and written to the texts of boxes, labels and files, the
// way the suite's users have always typed and seen them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace keld {

// The number at the start of a text: leading blanks and tabs skipped (with
// `blanks_inside`, every blank and tab up to its end, so "1 5" is 15), then an
// optional sign, digits with one decimal point, and an exponent: E or e, an
// optional sign and at least one digit ("2.000000E+03" is 2000, "12e" is 12,
// "E5" no number). Reading stops at the first character that cannot continue it.
struct NumberScan {
  // 0 without digits; a value beyond a double's range is held at the largest
  // double of its sign (`beyond`), so that no whole-number or single
  // conversion takes it; one too small to be told from 0 is 0.
  double value = 0;
  bool digits = false;  // a number stands there
  bool beyond = false;
  size_t used = 0;      // characters read, blanks included
};
NumberScan ScanNumber(std::string_view text, bool blanks_inside = false);

// The number of a line of a text header, read the forgiving way its readers
// have always read it: up to the first CR or LF, the digits and decimal points
// are collected in order and every other character is skipped ("1,5" is 15,
// "12 ns" is 12), a minus sign before the first of them counting only when
// `negative` ("-12.5" is 12.5 without it). An E or e right after a collected
// digit or point, with an optional sign and at least one digit, is the
// number's exponent and ends it ("2.000000E+03" is 2000, "1e3 ns" 1000; "1E"
// stays 1). What was collected is then read as ScanNumber reads it: "1.2.3" is
// 1.2, a value beyond a double is held at the largest (`beyond`), and `digits`
// is false when the line holds no digit. `used` is where the reading stopped.
NumberScan CollectNumber(std::string_view line, bool negative = false);

// The value of the leading number of a text (ScanNumber's value). An empty or
// non-numeric text gives 0 ("12 ch" gives 12, "-.5x" gives -0.5, "1e3" 1000).
double Val(std::string_view text);

// True when the text starts (after blanks) with something Val reads as a number,
// i.e. at least one digit; "abc", "", "-", "." and "E5" are not numbers.
bool IsNumeric(std::string_view text);

// A strict conversion of a whole text to a number (blanks around allowed, an
// exponent allowed): nullopt when the text is not a number as a whole ("12 ch",
// "", "abc"). The settings reader's 16- and 32-bit conversions start from it.
std::optional<double> CDbl(std::string_view text);

// Round to the nearest whole number, halves to the even neighbour, as the
// 16- and 32-bit conversions do; nullopt when the result does not fit.
std::optional<int16_t> CInt(double v);
std::optional<int32_t> CLng(double v);
double RoundHalfEven(double v);
// A 32-bit float; nullopt when `v` is not finite or beyond a float's range.
std::optional<float> CSng(double v);

// The system's text form of a number: up to 15 significant digits for a double
// (7 for a single), exponent form outside 1e-4 .. 10^digits ("1.234568E+07").
std::string CStr(double v);
std::string CStrSingle(float v);

// The blank-prefixed form: a blank before a non-negative number, no leading zero
// before the decimal point (" 5", "-3", " .5", "-.25").
std::string Str(double v);
std::string StrSingle(float v);

// Format(v, "0.0##"): three decimals at most, one at least, halves away from zero.
std::string Format0_0hh(double v);
// Format(v, "0.#"): one decimal at most ("12.5", "12").
std::string Format0_h(double v);
// Format(v, "#'###'##0"): apostrophes between groups of three digits.
std::string FormatThousands(int64_t v);

}  // namespace keld
