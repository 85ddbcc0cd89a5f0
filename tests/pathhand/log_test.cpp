// The conversion log: its two blocks byte for byte, its date and time, and two programs logging at once.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "env.h"
#include "runner.h"

namespace karvelo::pathhand {
namespace {

namespace fs = std::filesystem;

// Checks the conversion log as raw bytes, because its lines end in bare carriage returns that a
// text comparison could hide. The block builders are compared with literal strings first, then the
// file that WriteLog and RecordLog leave in the test's state folder is matched as a whole. Another
// test lets two processes append to one file and walks the result block by block. A file that
// cannot be read comes back here as an empty string, which the callers' checks reject.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(ConversionLog, BlocksAreWrittenExactlyInTheLogFormat) {
  test::Scope scope;
  PathHandler handler;
  const std::string dashes(61, '-');
  // The spelling is part of the expected bytes, ConenctString and Ouput included, so changing a
  // label in the writer alone breaks this match.
  const std::string emptyHeader = "</" + dashes + "\r#### Karvelo Started at 05-Mar-2026 time 09:04:03\r[Input]\r"
                                  "  FormatSelected=\r  FileName=\r  TableName=\r  FileDatabase=\r  ConenctString=\r"
                                  "  CodeSelected=\r[Ouput]\r  FormatSelected=\r  FileName=\r  TableName=\r"
                                  "  FileDatabase=\r  ConnectString=\r  CodeSelected=\r\n";
  EXPECT_EQ(runHeaderBlock("05-Mar-2026", "09:04:03"), emptyHeader);
  EXPECT_EQ(recordCountBlock("10", "7"), "[Records Info]\r  Input=10\r  Output=7\rKarvelo Complited succeessfully\r" +
                                             dashes + "/>\r\r\n");

  scope.set("Software\\Karvelo\\Input", "FileName", "/data/in.txt");
  scope.set("Software\\Karvelo\\Input", "ConnectString", "TXT;");
  scope.set("Software\\Karvelo\\Output", "CodeSelected", "Shree-Dev-0714");
  handler.WriteLog();
  handler.RecordLog("10", "7");
  const std::string log = readAll(scope.state / "karvelo" / "Lumbo.lgf");
  // Date and time come from the clock here, so they are matched by pattern and everything else
  // literally. regex_match must cover the whole file, so extra bytes before, between or after the
  // two blocks fail too.
  const std::regex header(
      "</-{61}\r#### Karvelo Started at \\d\\d-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\\d{4} time "
      "\\d\\d:\\d\\d:\\d\\d\r\\[Input\\]\r  FormatSelected=\r  FileName=/data/in.txt\r  TableName=\r  FileDatabase=\r"
      "  ConenctString=TXT;\r  CodeSelected=\r\\[Ouput\\]\r  FormatSelected=\r  FileName=\r  TableName=\r"
      "  FileDatabase=\r  ConnectString=\r  CodeSelected=Shree-Dev-0714\r\n\\[Records Info\\]\r  Input=10\r"
      "  Output=7\rKarvelo Complited succeessfully\r-{61}/>\r\r\n");
  EXPECT_TRUE(std::regex_match(log, header)) << log;
}

TEST(ConversionLog, DateUsesEnglishMonthNamesAndTimeIsTwentyFourHour) {
  EXPECT_TRUE(std::regex_match(logDate(), std::regex("\\d\\d-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-\\d{4}")))
      << logDate();
  EXPECT_TRUE(std::regex_match(logTime(), std::regex("([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d"))) << logTime();
}

// Two programs appending many blocks at the same moment: every block arrives whole and none is lost.
TEST(ConversionLog, TwoProcessesAppendingAtOnceLoseNoBlock) {
  test::Scope scope;
  const fs::path file = scope.state / "karvelo" / "Lumbo.lgf";
  constexpr int kBlocks = 400;
  // The blocks differ in letter and length, so neither can be taken for the other and a mixed
  // write cannot pass as a whole block.
  const std::string a = recordCountBlock(std::string(300, 'a'), "1");
  const std::string b = recordCountBlock(std::string(500, 'b'), "2");
  int go[2];
  ASSERT_EQ(pipe(go), 0);
  pid_t children[2];
  for (int i = 0; i < 2; ++i) {
    children[i] = fork();
    ASSERT_GE(children[i], 0);
    if (children[i] == 0) {
      char c;
      // Without this the child would hold a write end itself, and its read would never see the end
      // of the pipe.
      close(go[1]);
      if (read(go[0], &c, 1) != 0) _exit(3);  // starts when the parent closes the pipe
      // No exception may escape into the child's copy of the test program. _exit also skips
      // destructors and exit handlers, which belong to the parent. Exit code 2 means that an
      // append threw, 3 that the start signal failed.
      try {
        for (int n = 0; n < kBlocks; ++n) appendLogBlock(file, i == 0 ? a : b);
      } catch (...) {
        _exit(2);
      }
      _exit(0);
    }
  }
  close(go[0]);
  // Closes the last write end, which releases both children together.
  close(go[1]);
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  const std::string log = readAll(file);
  // A lost block shows up here as a short file, before the walk looks at the order and wholeness
  // of the blocks.
  ASSERT_EQ(log.size(), kBlocks * (a.size() + b.size()));
  int countA = 0, countB = 0;
  for (size_t at = 0; at < log.size();) {
    if (log.compare(at, a.size(), a) == 0) {
      ++countA;
      at += a.size();
    } else if (log.compare(at, b.size(), b) == 0) {
      ++countB;
      at += b.size();
    } else {
      FAIL() << "a block was cut or mixed at byte " << at;
    }
  }
  EXPECT_EQ(countA, kBlocks);
  EXPECT_EQ(countB, kBlocks);
}

TEST(ConversionLog, ALogThatCannotBeWrittenShowsTheErrorAndRaisesNothing) {
  test::Scope scope;
  ui::ScriptedRunner runner;
  ui::RunnerScope rs(runner);
  // Opening a folder for writing fails with EISDIR even for a privileged user, which removing
  // write permission would not ensure.
  fs::create_directories(scope.state / "karvelo" / "Lumbo.lgf");  // a folder stands where the log goes
  PathHandler handler;
  EXPECT_NO_THROW(handler.WriteLog());
  ASSERT_EQ(runner.messages.size(), 1u);
  EXPECT_TRUE(runner.messages[0].text.startsWith(QString::number(EISDIR))) << runner.messages[0].text.toStdString();
}

}  // namespace
}  // namespace karvelo::pathhand
