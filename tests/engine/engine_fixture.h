// Test helpers: byte strings written as lists of decimal byte values, and folders of table files made for one
// test in a private temporary directory.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

namespace engine_test {

inline std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

inline std::vector<int> Values(const std::string& s) {
  std::vector<int> v;
  for (unsigned char c : s) v.push_back(c);
  return v;
}

// A table file whose lines are the rows from `first` to 255: an identity table holds byte k on the line of row k
// (empty where a line cannot hold it: 0, the line break 10 and 13, which a CR LF pair would swallow). Tables of
// the suchi style fill from row 123.
inline std::string IdentityRows(int first = 0) {
  std::string s;
  for (int k = first; k < 256; ++k) {
    if (k != 0 && k != 10 && k != 13) s.push_back(static_cast<char>(k));
    s.push_back('\n');
  }
  return s;
}

inline std::string SlashRows(int count = 256) {
  std::string s;
  for (int k = 0; k < count; ++k) s += "/\n";
  return s;
}

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "glyphrecoder-test-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  ~TempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::string& path() const { return path_; }

  void Write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(path_ + "/" + name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  void Remove(const std::string& name) const { std::filesystem::remove(path_ + "/" + name); }

  // An empty settings file and every named table file with blank rows only ("E"): a line break, the row before
  // it and the row after it. (An empty table file is a damaged one.)
  void WriteBlank(std::initializer_list<const char*> tables) const {
    Write("setkarvelo.txt", "");
    for (const char* t : tables) Write(t, "\n");
  }
  // Identity hub tables: sl30 and suchi bytes mean the same, and no suchi half form joins its stem.
  void WriteIdentityHubs() const {
    Write("sucdev01.prv", IdentityRows());
    Write("sucdev02.prv", SlashRows());
    Write("sucdev03.prv", IdentityRows());
  }

 private:
  std::string path_;
};

// Runs a test body with the current directory set to a folder, as the engine's callers do.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& path) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~CurrentDirectory() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

}  // namespace engine_test
