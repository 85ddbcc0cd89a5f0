// The command language of the stand-in publication application.
//
//   command   := blanks name blanks ( "(" arguments ")" | arguments ) blanks
//   arguments := [ argument { blanks "," blanks argument } ]
//   argument  := number | quoted
//   quoted    := '"' { "\" any-byte | any byte but '"' and "\" } '"'
//
// Names are letters and compare without case; blanks are spaces and tabs. Inside a quoted argument a
// backslash takes the next byte as it stands, whatever it is, so every byte of a path, a font name or a text
// can be sent. quoteArgument also puts a backslash before the curly quotes 0x93, 0x94, 0xD2 and 0xD3, which
// older readers of this language took for quotes; the backslash changes nothing for them here.
#pragma once

#include <cctype>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace karvelo::pub {

struct Argument {
  bool quoted = false;
  std::string text;  // the bytes of a quoted argument, or the number as written
  double number = 0;
};

struct Command {
  std::string name;
  std::vector<Argument> args;
};

inline std::string quoteArgument(std::string_view bytes) {
  std::string out = "\"";
  for (char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b == '\\' || b == '"' || b == 0x93 || b == 0x94 || b == 0xD2 || b == 0xD3) out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

inline std::optional<Command> parseCommand(std::string_view s) {
  size_t i = 0;
  auto blanks = [&] {
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
  };
  Command cmd;
  blanks();
  while (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) cmd.name.push_back(s[i++]);
  if (cmd.name.empty()) return std::nullopt;
  blanks();
  const bool parens = i < s.size() && s[i] == '(';
  if (parens) ++i;
  blanks();
  const bool none = i == s.size() || (parens && s[i] == ')');
  while (!none) {
    blanks();
    Argument a;
    if (i < s.size() && s[i] == '"') {
      a.quoted = true;
      ++i;
      bool closed = false;
      while (i < s.size()) {
        if (s[i] == '\\' && i + 1 < s.size()) {
          a.text.push_back(s[i + 1]);
          i += 2;
        } else if (s[i] == '"') {
          ++i;
          closed = true;
          break;
        } else {
          a.text.push_back(s[i++]);
        }
      }
      if (!closed) return std::nullopt;
    } else {
      while (i < s.size() && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '-' || s[i] == '+' ||
                              s[i] == '.' || s[i] == 'e' || s[i] == 'E'))
        a.text.push_back(s[i++]);
      if (a.text.empty()) return std::nullopt;
      char* end = nullptr;
      a.number = std::strtod(a.text.c_str(), &end);
      if (!end || *end) return std::nullopt;
    }
    cmd.args.push_back(std::move(a));
    blanks();
    if (i < s.size() && s[i] == ',') {
      ++i;
      continue;
    }
    break;
  }
  if (parens) {
    if (i >= s.size() || s[i] != ')') return std::nullopt;
    ++i;
  }
  blanks();
  if (i != s.size()) return std::nullopt;
  return cmd;
}

}  // namespace karvelo::pub
