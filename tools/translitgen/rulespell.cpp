// rulespell: what the transliteration library makes of English words without any dictionary, for the
// dictionary generator's checks. Reads one lower-case word a line on stdin and writes, for each, one line:
// the word as the address expander leaves it, the Marathi reading and the Hindi reading, separated by tabs,
// the readings as hexadecimal ISCII bytes. The words are converted over an empty temporary data folder, so
// only the letter rules and the name-part tables speak.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "transliterate.h"

namespace {

const unsigned char* u(const std::string& s) { return reinterpret_cast<const unsigned char*>(s.c_str()); }

std::string hex(const unsigned char* text) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (; *text; ++text) {
    out += digits[*text >> 4];
    out += digits[*text & 15];
  }
  return out;
}

}  // namespace

int main() {
  std::string pattern = (std::filesystem::temp_directory_path() / "rulespell-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    std::perror("rulespell: temporary folder");
    return 1;
  }
  const std::filesystem::path dir(pattern);
  const std::string folder = pattern + "/";
  int status = 0;
  for (std::string word; std::getline(std::cin, word);) {
    unsigned char expanded[256] = {}, marathi[256] = {}, hindi[256] = {};
    const bool ok = get_isc_frm_asc1_n(u(word), expanded, sizeof expanded) == 1 &&
                    get_isc_frm_asc_n(u(word), marathi, sizeof marathi, u(folder), 0, u(""), u("Marathi")) >= 0 &&
                    get_isc_frm_asc_n(u(word), hindi, sizeof hindi, u(folder), 0, u(""), u("Hindi")) >= 0;
    if (!ok) {
      std::cerr << "rulespell: cannot convert " << word << "\n";
      status = 1;
      break;
    }
    std::cout << reinterpret_cast<const char*>(expanded) << '\t' << hex(marathi) << '\t' << hex(hindi) << '\n';
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  std::cout.flush();
  return std::cout ? status : 1;
}
