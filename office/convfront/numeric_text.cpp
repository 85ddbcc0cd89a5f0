// The numeric test that decides whether an English phrase is a number and stays as it is. It follows the rules
// that users of the Windows product knew with the US English locale, fixed here so that a run does not depend on
// the machine's locale: "42", " 3.5 ", "1,000", "-7", "7-", "$12.50", "(5)", "1e5", "&HFF".
#include <cctype>
#include <string_view>

#include "convfront.h"

namespace karvelo {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool radixNumber(std::string_view s) {
  if (s.size() < 3 || s[0] != '&') return false;
  char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(s[1])));
  std::string_view digits = s.substr(2);
  if (digits.empty()) return false;
  for (char c : digits) {
    if (kind == 'H' && !std::isxdigit(static_cast<unsigned char>(c))) return false;
    if (kind == 'O' && (c < '0' || c > '7')) return false;
  }
  return kind == 'H' || kind == 'O';
}

// Digits with grouping commas, an optional decimal point and fraction, an optional exponent.
bool plainNumber(std::string_view s) {
  size_t i = 0;
  size_t digits = 0;
  while (i < s.size() && (isDigit(s[i]) || (s[i] == ',' && digits > 0))) {
    if (isDigit(s[i])) ++digits;
    ++i;
  }
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && isDigit(s[i])) {
      ++digits;
      ++i;
    }
  }
  if (digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    size_t exponent = 0;
    while (i < s.size() && isDigit(s[i])) {
      ++exponent;
      ++i;
    }
    if (exponent == 0) return false;
  }
  return i == s.size();
}

std::string_view trimmed(std::string_view s) {
  size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

}  // namespace

bool isNumericText(std::string_view text) {
  std::string_view s = trimmed(text);
  if (s.empty()) return false;
  if (radixNumber(s)) return true;

  // A negative amount may stand in parentheses.
  if (s.size() >= 2 && s.front() == '(' && s.back() == ')') s = trimmed(s.substr(1, s.size() - 2));

  bool sign = false;
  bool currency = false;
  while (!s.empty() && (s.front() == '+' || s.front() == '-' || s.front() == '$')) {
    bool& seen = s.front() == '$' ? currency : sign;
    if (seen) return false;
    seen = true;
    s = trimmed(s.substr(1));
  }
  while (!s.empty() && (s.back() == '+' || s.back() == '-' || s.back() == '$')) {
    bool& seen = s.back() == '$' ? currency : sign;
    if (seen) return false;
    seen = true;
    s = trimmed(s.substr(0, s.size() - 1));
  }
  return plainNumber(s);
}

}  // namespace karvelo
