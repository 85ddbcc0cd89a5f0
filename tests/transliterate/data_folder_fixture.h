// A temporary data folder for the exported entries, with helpers to write and read its dictionary files.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "transliterate.h"

namespace karvelo::translit::testing_support {

inline const unsigned char* u(const char* s) { return reinterpret_cast<const unsigned char*>(s); }
inline const unsigned char* u(const std::string& s) { return u(s.c_str()); }

// The stored form of an English word, as the installed dictionaries write it.
inline std::string stored(std::string_view word) {
  std::string s(word);
  for (char& c : s) c = static_cast<char>(static_cast<unsigned char>(c) + 0x60);
  return s;
}

inline int bucketOf(std::string_view word) {
  unsigned sum = 0;
  for (unsigned char c : word) sum += c;
  return static_cast<int>(sum % 23);
}

class DataFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "translit-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    folder_ = dir_.string() + "/";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path path(const std::string& name) const { return dir_ / name; }
  std::string bucketFile(std::string_view word) const { return std::to_string(bucketOf(word)) + "_hash.dll"; }

  void writeFile(const std::string& name, const std::string& content) const {
    std::ofstream(path(name), std::ios::binary) << content;
  }
  std::string readFile(const std::string& name) const {
    std::ifstream in(path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

  // Dictionary lines (English in plain form) appended to the word's bucket file.
  void addBucketLines(const std::vector<std::pair<std::string, std::string>>& pairs) const {
    for (const auto& [english, iscii] : pairs) {
      std::ofstream(path(bucketFile(english)), std::ios::binary | std::ios::app) << stored(english) << ' ' << iscii
                                                                                  << "\r\n";
    }
  }

  // The lines of "comb.txt" (each must end with CR LF).
  std::vector<std::string> combLines() const {
    const std::string text = readFile("comb.txt");
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
      const std::size_t end = text.find("\r\n", start);
      if (end == std::string::npos) {
        ADD_FAILURE() << "comb.txt has a line without CR LF";
        break;
      }
      lines.push_back(text.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }

  struct Result {
    int32_t value;
    std::string output;
  };
  // Converts as the conversion front does: "comb.txt" deleted first, so it holds this phrase's alternatives.
  Result convert(const std::string& phrase, int32_t interactive = 1, const char* language = "Marathi") const {
    if (std::filesystem::is_regular_file(path("comb.txt"))) std::filesystem::remove(path("comb.txt"));
    unsigned char out[50];
    std::memset(out, 0x55, sizeof out);
    const int32_t value = get_isc_frm_asc(u(phrase), out, u(folder_), interactive, u(""), u(language));
    return {value, std::string(reinterpret_cast<const char*>(out), strnlen(reinterpret_cast<char*>(out), 50))};
  }

  std::filesystem::path dir_;
  std::string folder_;
};

}  // namespace karvelo::translit::testing_support
