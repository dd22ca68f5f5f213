#include "common/numtext.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace keld {

namespace {

std::string PrintScientific(double v, int precision) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision);
  return std::string(buf, r.ptr);
}

std::string PrintFixed(double v, int decimals) {
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  return std::string(buf, r.ptr);
}

// Digits of |v| rounded to `digits` significant figures, and the decimal
// exponent of the first one.
std::string TrimZeros(std::string s) {
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string GeneralForm(double v, int digits) {
  if (v == 0 || !std::isfinite(v)) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    return "0";
  }
  std::string sci = PrintScientific(v, digits - 1);
  size_t e = sci.find('e');
  int exp10 = std::atoi(sci.c_str() + e + 1);
  if (exp10 >= digits || exp10 < -4) {
    std::string mant = TrimZeros(sci.substr(0, e));
    std::string ex = std::to_string(std::abs(exp10));
    if (ex.size() < 2) ex = "0" + ex;
    return mant + "E" + (exp10 < 0 ? "-" : "+") + ex;
  }
  int decimals = digits - 1 - exp10;
  if (decimals < 0) decimals = 0;
  std::string s = TrimZeros(PrintFixed(v, decimals));
  if (s == "-0") s = "0";
  return s;
}

std::string BlankPrefixed(std::string s) {
  if (!s.empty() && s[0] == '-') {
    if (s.size() > 2 && s[1] == '0' && s[2] == '.') s.erase(1, 1);
    return s;
  }
  if (s.size() > 1 && s[0] == '0' && s[1] == '.') s.erase(0, 1);
  return " " + s;
}

}  // namespace

NumberScan ScanNumber(std::string_view t, bool blanks_inside) {
  NumberScan s;
  std::string text;  // sign, digits, point and exponent, ready for from_chars
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  size_t i = 0;
  while (i < t.size() && blank(t[i])) ++i;
  auto skip = [&](size_t& k) {
    if (blanks_inside)
      while (k < t.size() && blank(t[k])) ++k;
  };
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    negative = t[i] == '-';
    ++i;
  }
  bool point = false, nonzero = false;
  long int_digits = 0;   // significant digits before the point
  long lead_zeros = 0;   // zeros after the point before the first significant digit
  for (;; ++i) {
    skip(i);
    if (i >= t.size()) break;
    const char c = t[i];
    if (digit(c)) {
      text += c;
      s.digits = true;
      if (c != '0') nonzero = true;
      if (!point && nonzero) ++int_digits;
      if (point && !nonzero) ++lead_zeros;
    } else if (c == '.' && !point) {
      text += c;
      point = true;
    } else {
      break;
    }
  }
  s.used = i;
  if (!s.digits) return s;
  // The decimal exponent of the first significant digit tells a value too
  // large for a double from one too small.
  long magnitude = int_digits > 0 ? int_digits - 1 : -(lead_zeros + 1);
  // An exponent counts only when at least one digit follows the E and its
  // sign; its value is bounded far beyond any double's before it can wrap.
  size_t j = i;
  if (j < t.size() && (t[j] == 'E' || t[j] == 'e')) {
    ++j;
    skip(j);
    bool exp_negative = false;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) {
      exp_negative = t[j] == '-';
      ++j;
    }
    bool exp_digits = false;
    long exp_value = 0;
    for (;; ++j) {
      skip(j);
      if (j >= t.size() || !digit(t[j])) break;
      if (exp_value < 100000) exp_value = exp_value * 10 + (t[j] - '0');
      exp_digits = true;
    }
    if (exp_digits) {
      text += (exp_negative ? "e-" : "e") + std::to_string(exp_value);
      s.used = j;
      magnitude += exp_negative ? -exp_value : exp_value;
    }
  }
  // from_chars reads the C form whatever the process's locale (a Qt program
  // takes LC_NUMERIC from the desktop, where a decimal comma must not turn 0.5
  // into 0).
  double v = 0;
  auto r = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    s.beyond = nonzero && magnitude > 0;
    v = s.beyond ? std::numeric_limits<double>::max() : 0;
  } else if (r.ec != std::errc()) {
    v = 0;
  }
  s.value = negative ? -v : v;
  return s;
}

double Val(std::string_view text) { return ScanNumber(text).value; }

NumberScan CollectNumber(std::string_view t, bool negative) {
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  std::string kept;  // digits and points, then the exponent
  bool minus = false, digits = false;
  size_t i = 0;
  for (; i < t.size() && t[i] != '\r' && t[i] != '\n'; ++i) {
    const char c = t[i];
    if (digit(c) || c == '.') {
      kept += c;
      digits = digits || digit(c);
    } else if (c == '-' && negative && kept.empty()) {
      minus = true;
    } else if ((c == 'E' || c == 'e') && digits && (digit(t[i - 1]) || t[i - 1] == '.')) {
      // Only a sign and digits make an exponent: "12 ns", "1E" and "5e-x"
      // keep to the skipping rule.
      size_t j = i + 1;
      if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
      if (j >= t.size() || !digit(t[j])) continue;
      while (j < t.size() && digit(t[j])) ++j;
      kept += t.substr(i, j - i);
      i = j;
      break;
    }
  }
  // ScanNumber bounds the exponent and holds a value beyond a double.
  NumberScan s = ScanNumber(kept);
  if (minus) s.value = -s.value;
  s.used = i;
  return s;
}

std::optional<float> CSng(double v) {
  if (!std::isfinite(v) || std::fabs(v) > static_cast<double>(std::numeric_limits<float>::max()))
    return std::nullopt;
  return static_cast<float>(v);
}

std::optional<double> CDbl(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
  while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
  if (b == e) return std::nullopt;
  std::string t(text.substr(b, e - b));
  // Only decimal forms: no hexadecimal, infinities or NaN.
  for (char c : t)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'))
      return std::nullopt;
  std::string_view body = t;
  bool neg = false;
  if (body[0] == '+' || body[0] == '-') {
    neg = body[0] == '-';
    body.remove_prefix(1);
  }
  if (body.empty() || body[0] == '+' || body[0] == '-') return std::nullopt;
  double v = 0;
  auto r = std::from_chars(body.data(), body.data() + body.size(), v, std::chars_format::general);
  if (r.ec != std::errc() || r.ptr != body.data() + body.size() || body.empty()) return std::nullopt;
  return neg ? -v : v;
}

bool IsNumeric(std::string_view text) { return ScanNumber(text).digits; }

double RoundHalfEven(double v) {
  // nearbyint follows the current rounding mode, which is round-to-nearest-even.
  return std::nearbyint(v);
}

std::optional<int16_t> CInt(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  double r = RoundHalfEven(v);
  if (r < std::numeric_limits<int16_t>::min() || r > std::numeric_limits<int16_t>::max())
    return std::nullopt;
  return static_cast<int16_t>(r);
}

std::optional<int32_t> CLng(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  double r = RoundHalfEven(v);
  if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
    return std::nullopt;
  return static_cast<int32_t>(r);
}

std::string CStr(double v) { return GeneralForm(v, 15); }
std::string CStrSingle(float v) { return GeneralForm(static_cast<double>(v), 7); }
std::string Str(double v) { return BlankPrefixed(CStr(v)); }
std::string StrSingle(float v) { return BlankPrefixed(CStrSingle(v)); }

namespace {

// v with at most `decimals` decimals (1000 or 10 as 10^decimals), halves
// away from zero, and at least `keep` of them. Values whose scaled form does
// not fit a 64-bit integer have no fraction to show at these precisions and
// are printed whole; infinities and NaN have their own words.
std::string FormatDecimals(double v, int decimals, long long scale, size_t keep) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  const double scaled = std::round(std::fabs(v) * static_cast<double>(scale));
  std::string s;
  if (scaled < 9.0e18) {
    const auto n = static_cast<long long>(scaled);
    std::string f = std::to_string(n % scale);
    s = std::to_string(n / scale) + "." + std::string(static_cast<size_t>(decimals) - f.size(), '0') + f;
  } else {
    s = PrintFixed(std::round(std::fabs(v)), 0) + "." + std::string(static_cast<size_t>(decimals), '0');
  }
  const size_t dot = s.find('.');
  while (s.size() > dot + 1 + keep && s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  if (v < 0 && scaled != 0) s = "-" + s;
  return s;
}

}  // namespace

std::string Format0_0hh(double v) { return FormatDecimals(v, 3, 1000, 1); }

std::string Format0_h(double v) { return FormatDecimals(v, 1, 10, 0); }

std::string FormatThousands(int64_t v) {
  // The magnitude in unsigned arithmetic: -INT64_MIN does not fit an int64.
  const uint64_t mag = v < 0 ? uint64_t{0} - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  std::string digits = std::to_string(mag);
  std::string out;
  int n = static_cast<int>(digits.size());
  for (int i = 0; i < n; ++i) {
    out += digits[static_cast<size_t>(i)];
    int left = n - 1 - i;
    if (left > 0 && left % 3 == 0) out += '\'';
  }
  return v < 0 ? "-" + out : out;
}

}  // namespace keld
