// What a round trip checked and what it let pass, and why. The cases let pass are held against the written-out
// list in tests/fonts/exemptions.txt, and the count checked against the floor written there: a case newly let
// pass fails the test until the list names it, a listed case that is checked again fails until it is struck
// off, and a check that quietly stops reaching its cases fails on its floor.
//
// A line of the list is "<test>\t<who>\t<reason>\t<case>", or "<test>\t<who>\tchecked at least\t<count>". The test
// is named without its family ("FontTables.WordsComeBackFromTheFont"); who is whose the case is: a family, a
// pair ("akrutimono -> akrutifreebi"), the "sl30 group" or "every family". Each run of a test holds the lines that
// concern it (its family's own, its group's, and so on) against what it let pass.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>

namespace fonts_test {

class Tally {
 public:
  using Concerns = std::function<bool(std::string_view who)>;

  // `self`: whose the floor is (the family of a run, "-" for a test without families). `concerns`: whether a
  // listed case of a given who is one this run would let pass.
  explicit Tally(std::string self = "-", Concerns concerns = [](std::string_view) { return true; })
      : self_(std::move(self)), concerns_(std::move(concerns)) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string suite = info->test_suite_name(), name = info->name();
    if (const size_t slash = suite.find('/'); slash != std::string::npos) suite.erase(0, slash + 1);
    if (const size_t slash = name.find('/'); slash != std::string::npos) name.erase(slash);
    test_ = suite + "." + name;
  }

  // One case checked.
  void Check() { ++checked_; }

  // True when `exempt` holds: the case `item` of `who` is let pass for `reason`, and recorded.
  bool Skip(bool exempt, std::string_view who, std::string_view reason, std::string_view item) {
    if (exempt) exempted_.insert(std::string(who) + "\t" + std::string(reason) + "\t" + std::string(item));
    return exempt;
  }

  // Holds the count and the cases let pass against the list.
  void Verify() const {
    std::ifstream in(std::string(KARVELO_SOURCE_DIR) + "/tests/fonts/exemptions.txt");
    ASSERT_TRUE(in) << "tests/fonts/exemptions.txt cannot be read";
    long floor = -1;
    std::set<std::string> listed;
    constexpr std::string_view kFloor = "checked at least";
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      const auto [test, who, rest] = Split(line);
      if (test != test_) continue;
      if (rest.starts_with(kFloor)) {
        if (who == self_) floor = std::stol(rest.substr(kFloor.size() + 1));
      } else if (concerns_(who)) {
        listed.insert(who + "\t" + rest);
      }
    }
    EXPECT_GE(floor, 0) << "no floor is written for " << test_ << " " << self_ << " (it checked " << checked_ << ")";
    EXPECT_GE(checked_, floor) << test_ << " " << self_;
    std::string unlisted, gone;
    for (const std::string& e : exempted_)
      if (!listed.count(e)) unlisted += test_ + "\t" + e + "\n";
    for (const std::string& e : listed)
      if (!exempted_.count(e)) gone += test_ + "\t" + e + "\n";
    EXPECT_EQ(unlisted, "") << "cases let pass that the list does not name";
    EXPECT_EQ(gone, "") << "listed cases that are no longer let pass";
  }

 private:
  // "<test>\t<who>\t<rest>"
  static std::tuple<std::string, std::string, std::string> Split(const std::string& line) {
    const size_t a = line.find('\t'), b = a == std::string::npos ? a : line.find('\t', a + 1);
    if (b == std::string::npos) return {};
    return {line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)};
  }

  std::string test_, self_;
  Concerns concerns_;
  long checked_ = 0;
  std::set<std::string> exempted_;
};

// Whether a listed case concerns the run of one family: its own, its group's (for a family of the sl30 group)
// and every family's.
inline Tally::Concerns ConcernsFamily(const std::string& key, bool inSl30Group) {
  return [key, inSl30Group](std::string_view who) {
    return who == key || who == "every family" || (inSl30Group && who == "sl30 group");
  };
}

}  // namespace fonts_test
