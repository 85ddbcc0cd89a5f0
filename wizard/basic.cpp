// The Basic conversions of the wizard's settings. Values such as QuickStart, FontSize and the flags are text
// in the settings store; the wizard reads them the way its pages always have, so "2x" is a quick start and an
// empty flag is an error, not False.
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <new>

#include "db.h"
#include "files.h"
#include "wizard.h"

namespace karvelo::wizard {
namespace {

bool passedOver(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool digit(char c) { return c >= '0' && c <= '9'; }
char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

// A whole number in base 16 or 8 after "&H" or "&O", as Val reads it: the digits up to the first that does not
// belong, taken as a 16-bit value when four hex digits (or six octal ones) or fewer, else as 32 bits.
double radixNumber(const std::string& s, size_t at, int base) {
  uint64_t n = 0;
  size_t digits = 0;
  for (; at < s.size(); ++at) {
    const char c = upper(s[at]);
    int d = digit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : 99;
    if (d >= base) break;
    n = (n * uint64_t(base) + uint64_t(d)) & 0xFFFFFFFFu;
    ++digits;
  }
  if (base == 16 && digits <= 4) return double(int16_t(uint16_t(n)));
  if (base == 8 && n <= 0xFFFF) return double(int16_t(uint16_t(n)));
  return double(int32_t(uint32_t(n)));
}

}  // namespace

double val(std::string_view text) {
  std::string s;
  for (char c : text)
    if (!passedOver(c)) s += c;
  if (s.size() >= 2 && s[0] == '&') {
    const char r = upper(s[1]);
    if (r == 'H') return radixNumber(s, 2, 16);
    if (r == 'O') return radixNumber(s, 2, 8);
    if (digit(s[1])) return radixNumber(s, 1, 8);
    return 0;
  }
  // sign, digits, one point, digits, then an exponent only when a digit follows its letter (and sign)
  size_t i = 0;
  std::string number;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) number += s[i++];
  bool any = false;
  while (i < s.size() && digit(s[i])) number += s[i++], any = true;
  if (i < s.size() && s[i] == '.') {
    number += s[i++];
    while (i < s.size() && digit(s[i])) number += s[i++], any = true;
  }
  if (!any) return 0;
  if (i < s.size() && (upper(s[i]) == 'E' || upper(s[i]) == 'D')) {
    size_t j = i + 1;
    std::string exponent = "e";
    if (j < s.size() && (s[j] == '+' || s[j] == '-')) exponent += s[j++];
    if (j < s.size() && digit(s[j])) {
      while (j < s.size() && digit(s[j])) exponent += s[j++];
      number += exponent;
    }
  }
  errno = 0;
  const double v = std::strtod(number.c_str(), nullptr);
  if (errno == ERANGE && std::isinf(v)) throw RunTimeError(6, "Overflow");
  return v;
}

int32_t cint(double value) {
  const double r = std::nearbyint(value);  // the default rounding mode: halves to even
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) throw RunTimeError(6, "Overflow");
  return int32_t(r);
}

bool cbool(std::string_view text) {
  if (sameNoCase(text, "True")) return true;
  if (sameNoCase(text, "False")) return false;
  // a number, and nothing but blanks around it
  std::string s(text);
  const size_t first = s.find_first_not_of(" \t");
  const size_t last = s.find_last_not_of(" \t");
  if (first != std::string::npos) {
    const std::string t = s.substr(first, last - first + 1);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(t.c_str(), &end);
    if (end != t.c_str() && *end == '\0' && errno == 0 && t.find_first_of("xXnN") == std::string::npos)
      return v != 0;
  }
  throw RunTimeError(13, "Type mismatch");
}

int32_t trapNumber(const std::exception& e) {
  if (auto* d = dynamic_cast<const db::DbError*>(&e)) return d->number();
  // The engine library that could not be loaded or bound, as against a text the engine refused.
  if (auto* c = dynamic_cast<const ConversionError*>(&e))
    return c->text().find("cannot be loaded") != std::string::npos ||
                   c->text().find("has no entry") != std::string::npos
               ? 48
               : 5;
  return karvelo::errorNumber(e);
}

}  // namespace karvelo::wizard
