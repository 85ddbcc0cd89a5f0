// The ISCII family's converters on their own: the edge cases of each, with fixture tables where the rows matter
// and the installed tables where the encoder's rules meet real sl30 text.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "conversion_failure.h"
#include "iscii.h"
#include "iscii_unicode.h"

namespace {

using namespace glyphrecoder;
using karvelo::testsupport::hexBytes;


namespace fs = std::filesystem;

std::string b(std::initializer_list<int> list) {
  std::string s;
  for (int v : list) s += static_cast<char>(v);
  return s;
}

using Files = std::map<std::string, std::string>;

// A fixture folder holding the given table files.
class Tables {
 public:
  explicit Tables(const Files& files) : folder_(makePath()) {
    fs::create_directories(folder_.path());
    for (const auto& [name, content] : files) std::ofstream(fs::path(folder_.path()) / name, std::ios::binary) << content;
  }
  ~Tables() { fs::remove_all(folder_.path()); }
  Tables(const Tables&) = delete;
  Tables& operator=(const Tables&) = delete;
  const DataFolder& folder() const { return folder_; }

 private:
  static std::string makePath() {
    static int next = 0;
    return (fs::temp_directory_path() / ("iscii-unit-" + std::to_string(::getpid()) + "-" + std::to_string(next++)))
        .string();
  }
  DataFolder folder_;
};

// A line table whose row k is the single byte first + k (the bytes a row cannot hold give empty rows).
std::string identityRows(int first, int last) {
  std::string file;
  for (int v = first; v <= last; ++v) {
    if (v > first) file += '\n';
    if (v != 0 && v != 10 && v != 13 && v != 26) file += static_cast<char>(v);
  }
  return file;
}

const DataFolder& installed() {
  static const DataFolder folder(KARVELO_APP_DIR "/ConvDll");
  return folder;
}

struct Vector {
  std::vector<int> in;
  std::vector<int> out;
};

std::string fromInts(const std::vector<int>& v) {
  std::string s;
  for (int b : v) s += static_cast<char>(b);
  return s;
}

TEST(IsciiToSl30, PartVectors) {
  const Vector kVectors[] = {
      {{179, 232, 214}, {106}},
      {{179, 232, 214, 232}, {250}},
      {{179, 219}, {111, 72, 36}},
      {{179, 232, 204}, {183, 95}},
      {{179, 232}, {72, 178}},
      {{183, 232, 204}, {141}},
      {{207, 232, 204, 32}, {95, 169, 32}},
      {{207, 232, 179, 218}, {72, 109, 169}},
      {{207, 232, 179, 225}, {72, 125, 36}},
      {{207, 232, 179, 226, 32, 179}, {72, 163, 36, 32, 72, 36}},
      {{185, 232, 207, 221}, {78, 174, 62}},
      {{189, 232, 207, 219}, {111, 81, 173, 62}},
      {{'a', 'b', 'c'}, {40, 40, 40, 'a', 'b', 'c', 41, 41, 41}},
      {{'a', 'b', ' ', 'c', 'd'}, {40, 40, 40, 'a', 'b', ' ', 'c', 'd', 41, 41, 41}},
      {{179, 44, 32, 97}, {72, 36, 44, 32, 40, 40, 40, 97, 41, 41, 41}},
      {{179, 96}, {72, 36, 34}},
      {{}, {}},
  };
  for (const auto& v : kVectors) {
    std::string in = fromInts(v.in), out;
    IsciiToSl30(in, out);
    EXPECT_EQ(hexBytes(out), hexBytes(fromInts(v.out))) << hexBytes(fromInts(v.in));
  }
}

TEST(IsciiToSl30, MendedRows) {
  const Vector kVectors[] = {
      {{178}, {65, 109, 176}},               // ऑ with one candra
      {{192, 232, 192}, {201}},              // ढ्ढ
      {{188, 232, 207}, {196, 109, 171}},    // ञ्र
      {{210, 232, 207}, {105, 171}},         // ळ्र
      {{183, 232, 200}, {76, 178, 91}},      // ङ्प: ङ with an explicit halant, not ड
      {{189, 232, 179}, {81, 178, 72, 36}},  // ट्क keeps its halant
      {{241, 250}, {48, 57}},                // ISCII digits
      {{207, 232}, {97, 178}},               // RA halant at the end writes no NUL
  };
  for (const auto& v : kVectors) {
    std::string in = fromInts(v.in), out;
    IsciiToSl30(in, out);
    EXPECT_EQ(hexBytes(out), hexBytes(fromInts(v.out))) << hexBytes(fromInts(v.in));
  }
}

// A consonant's half form before another letter: the glyph of the conjunct where the pair has one, the half form
// otherwise, with a vowel sign I behind the cluster written ahead of it and a reph in front of it behind it.
TEST(IsciiToSl30, ConsonantHalantLetter) {
  const Vector kVectors[] = {
      {{179, 232, 204, 218}, {183, 95, 109}},            // क्या
      {{179, 232, 204, 219}, {111, 183, 95}},            // क्यि: the I sign ahead of the whole cluster
      {{194, 232, 198, 232, 204, 219}, {111, 203, 221, 95}},  // त्न्यि: three letters, the I ahead of them all
      {{179, 232, 204, 233}, {183, 95}},                 // a nukta with no glyph for the letter is dropped
      {{179, 232, 179}, {184, 36}},                      // क्क: a conjunct glyph of its own
      {{196, 232, 204}, {217}},                          // द्य
      {{179, 232, 207}, {72, 171, 36}},                  // क्र: the rakar
      {{179, 232, 32}, {72, 178, 32}},                   // a halant before a space is written out
      {{207, 232, 179, 232, 204, 218}, {183, 95, 109, 169}},  // र्क्या: the reph behind the cluster
      {{207, 232, 179, 232, 204, 219}, {111, 183, 95, 169}},  // र्क्यि
  };
  for (const auto& v : kVectors) {
    std::string in = fromInts(v.in), out;
    IsciiToSl30(in, out);
    EXPECT_EQ(hexBytes(out), hexBytes(fromInts(v.out))) << hexBytes(fromInts(v.in));
  }
}

TEST(IsciiToSl30, BackquoteBecomesAQuoteInTheInputToo) {
  std::string in = b({179, 96}), out;
  IsciiToSl30(in, out);
  EXPECT_EQ(hexBytes(in), "B3 22");
}

TEST(IsciiByteConverters, EmptyInputGivesEmptyOutput) {
  Tables t(Files{{"iscii83.prv", "\n"}, {"Sdiscii.prv", "\n"}, {"iscii7.prv", "\n"}, {"iscii2iscii7.prv", "\n"}});
  std::string out = "stale";
  EXPECT_EQ(Iscii83ToIscii("", out, t.folder()), 0);
  EXPECT_EQ(out, "");
  out = "stale";
  EXPECT_EQ(SdIsciiToIscii("", out, t.folder()), 0);
  EXPECT_EQ(out, "");
  EXPECT_EQ(IsciiToPcIscii("", out), 0);
  EXPECT_EQ(PcIsciiToIscii("", out), 0);
  EXPECT_EQ(Iscii7ToIscii("", out, t.folder()), 0);
  EXPECT_EQ(IsciiToIscii7("", out, t.folder()), 0);
  EXPECT_EQ(out, "") << "no x for an empty text";
}

TEST(IsciiByteConverters, InsertRephAndRakar) {
  Tables t(Files{{"full.prv", b({179, 214, 194})}, {"fullchar83.prv", b({179, 214, 194})}});
  struct Case {
    std::string text;
    bool rakar;
    int result;
    std::string after;
  } cases[] = {
      {b({179}), false, 0, b({179})},                                  // the first byte is never examined
      {b({179}), true, 1, b({179, 232, 207})},                         // the rakar goes behind it
      {b({164, 179, 232, 214}), false, 1, b({164, 207, 232, 179, 232, 214})},  // before a halant cluster
      {b({232, 214}), false, 1, b({207, 232, 232, 214})},              // a halant first: the reph goes first
      {b({164, 165}), false, 0, b({164, 165})},
      {b({164, 165}), true, 0, b({164, 165})},
      {b({179, 218, 194, 218}), true, 1, b({179, 218, 194, 232, 207, 218})},
  };
  for (auto c : cases) {
    std::string text = c.text;
    const int r = c.rakar ? InsertRakar(text, t.folder()) : InsertReph(text, "full.prv", t.folder());
    EXPECT_EQ(r, c.result) << hexBytes(c.text);
    EXPECT_EQ(hexBytes(text), hexBytes(c.after)) << hexBytes(c.text);
  }
}

TEST(IsciiByteConverters, Iscii83) {
  Tables t(Files{{"iscii83.prv", identityRows(158, 255)}, {"fullchar83.prv", b({179, 180})}});
  struct Case {
    std::string in, out;
  } cases[] = {
      {b({2, 5, 141, 143, 65, 233, 157}), b({65, 227, 157})},
      {b({245}), ""},                                  // a reph with no full character: dropped
      {b({164, 179, 245}), b({164, 207, 232, 179})},   // र्क
      {b({179, 241}), b({179, 232, 207})},             // क्र
      {b({179, 180, 200}), b({179, 180, 200})},
  };
  for (const auto& c : cases) {
    std::string out;
    Iscii83ToIscii(c.in, out, t.folder());
    EXPECT_EQ(hexBytes(out), hexBytes(c.out)) << hexBytes(c.in);
  }
}

TEST(IsciiByteConverters, SdIscii) {
  Tables t(Files{{"Sdiscii.prv", identityRows(0, 255)}, {"fullchrs.prv", "!"}});
  struct Case {
    std::string in, out;
  } cases[] = {
      // pre-base I, half form, full form: the half form and its halant, the full form, then the I
      {b({205, 75, 33, 48}), "K" + b({232}) + "!" + b({219}) + "0"},
      {b({206, 75, 33}), "K" + b({232}) + "!" + b({219, 162})},
      {b({205, 75, 33, 234}), "K" + b({232}) + "!" + b({234, 219})},  // the I goes behind the sign 234-239
      {b({75, 204, 33}), "K!"},                                   // the AA stroke makes the half form full
      {b({43, 226}), b({173})},
      {b({43, 204}), b({165})},
      {b({60, 202}), b({167})},
      {"A!" + b({229}), "A" + b({207, 232}) + "!" + b({225, 162})},
      {"A!" + b({233}), "A" + b({207, 232}) + "!" + b({226, 162})},
      {"A!" + b({204, 227}), "A!" + b({229, 162})},
      {"A!" + b({204, 228}), "A" + b({207, 232}) + "!" + b({229})},
      {b({207, 75, 33}), b({207, 232}) + "K" + b({232}) + "!" + b({219})},
  };
  for (const auto& c : cases) {
    std::string out;
    SdIsciiToIscii(c.in, out, t.folder());
    EXPECT_EQ(hexBytes(out), hexBytes(c.out)) << hexBytes(c.in);
  }
}

TEST(IsciiByteConverters, SevenBit) {
  // T: A->161 ... (k at 107-65 = 42 -> 218, a at 97-65 = 32 -> 205)
  std::string table(63, '\0');
  for (int k = 0; k < 63; ++k) table[k] = static_cast<char>(65 + k);
  table['A' - 65] = static_cast<char>(161);
  table['D' - 65] = static_cast<char>(179);
  table['k' - 65] = static_cast<char>(218);
  table['a' - 65] = static_cast<char>(205);
  Tables t(Files{{"iscii7.prv", table}, {"iscii2iscii7.prv", "A\nB\nBx"}});
  struct Case {
    std::string in, out;
  } cases[] = {
      {"xka", b({218, 205})},
      {"xDxE", b({179, 233}) + "E"},   // a nukta letter with x
      {"xDa x", b({179, 205}) + " x"},  // an "x" at the end is the letter x
      {"xDx", b({179, 233})},
      {"ax", "ax"},                     // x after a letter switches the mode off and stays
      {"x-ray", "x-ray"},               // an "x" before a byte below 65 opens nothing
      {"xCk", b({165})},
      {"xCsx", b({174})},
      {"xCpx", b({170, 233})},
      {"xCZ", b({164}) + "Z"},
      {"xBx", b({163})},
      {b({128, 200, 241, 32}), b({161, 200, 224, 32})},
  };
  for (const auto& c : cases) {
    std::string out;
    Iscii7ToIscii(c.in, out, t.folder());
    EXPECT_EQ(hexBytes(out), hexBytes(c.out)) << c.in;
  }
  std::string out;
  IsciiToIscii7(b({161, 162, 32, 163, 241, 161}), out, t.folder());
  EXPECT_EQ(out, "xAB xBx0xA") << "a run opens with x; an ISCII digit is the ASCII digit and ends the run";
  IsciiToIscii7(b({161, 32}), out, t.folder());
  EXPECT_EQ(out, "xA ");
}

TEST(Sl30ToIscii, EncoderRules) {
  struct Case {
    std::vector<int> in, out;
  } cases[] = {
      {{181, 72}, {179, 233}},
      {{72, 181}, {179}},                 // a nukta with no letter glyph behind it is dropped
      {{181, 200, 72}, {191, 232, 191, 179, 233}},  // the nukta goes behind the next letter glyph (ड्ड क़)
      {{181, 181, 72}, {179, 233}},       // two in a row count as one
      {{65, 109, 123}, {176}},
      {{66, 169}, {167}},
      {{65, 177}, {164, 161}},            // अँ
      {{65, 109, 177, 73}, {165, 161, 180}},  // आँख
      {{69, 176}, {174}},                 // ऍ
      {{183, 109}, {179}},                // a half form with the AA bar is the full letter
      {{111, 183, 86}, {179, 232, 194, 219}},
      {{113, 183, 86}, {179, 232, 194, 219, 162}},
      {{72, 167, 123}, {179, 225, 162}},  // the anusvara goes behind the vowel sign
      {{72, 123, 123}, {179, 225}},       // two equal signs: one stays
      {{72, 123, 109}, {179, 229}},       // E with AA is O
      {{106, 109, 169}, {207, 232, 179, 232, 214, 218}},  // र्क्षा: the reph before the whole conjunct
      {{72, 109, 32, 241, 86, 169}, {179, 218, 32, 207, 232, 215, 232, 194}},  // का र्स्त
      {{111, 72, 169, 36}, {207, 232, 179, 219}},
      {{169}, {207, 232}},                // a reph at the start of the text
      // The reph stays on its own word: behind the AA bar and the E sign (one ISCII sign), and over a trail
      // mark behind the explicit halant.
      {{72, 36, 32, 83, 173, 62, 109, 123, 169, 62}, {179, 32, 207, 232, 191, 232, 207, 229}},  // क र्ड्रो
      {{72, 36, 32, 83, 178, 36, 73, 169, 62}, {179, 32, 207, 232, 191, 232, 180}},             // क र्ड्ख
      {{111}, {219}},                     // a vowel sign I with nothing behind it
      {{111, 119}, {221, 219}},
      {{110, 206}, {194, 232, 194, 232, 219}},  // त्त् at the end of the text: the sign I is written once
      {{110, 206, 62}, {194, 232, 194, 232, 219}},
      {{40, 40, 40, 97, 98}, {40, 40, 40, 97, 98}},  // a run whose ")))" never comes
      // Composed text: a trail mark behind a letter does not end its cluster.
      {{111, 76, 62, 178, 90}, {183, 232, 198, 219}},            // ङ्नि
      {{111, 184, 36, 231}, {179, 232, 179, 232, 205, 219}},     // क्क्यि
      {{76, 62, 178, 90, 169}, {207, 232, 183, 232, 198}},       // र्ङ्न
      {{72, 36, 178, 90, 117}, {207, 232, 179, 232, 198, 220}},  // र्क्नी
      // The nukta of a half form goes before its halant; with the AA bar the half form is the full letter.
      {{181, 193, 96, 109}, {186, 233, 232, 205, 218}},          // ज़्या
      {{181, 193, 109}, {186, 233}},                             // ज़
      {{111, 181, 226, 96}, {201, 233, 232, 205, 219}},          // फ़्यि
      {{181, 193, 96, 169}, {207, 232, 186, 233, 232, 205}},     // र्ज़्य
      // A nukta and then another sign of the cluster, or the explicit halant, under the vowel sign I.
      {{111, 181, 83, 62, 231}, {191, 233, 232, 205, 219}},      // ड़्यि
      {{111, 181, 83, 62, 178, 90}, {191, 233, 232, 198, 219}},  // ड़्नि
  };
  for (const auto& c : cases) {
    std::string text = fromInts(c.in), out;
    Sl30ToIscii(text, out, installed());
    EXPECT_EQ(hexBytes(out), hexBytes(fromInts(c.out))) << hexBytes(fromInts(c.in));
  }
}

// A long text of words that each write more bytes than they read: every word converts as it does alone.
TEST(Sl30ToIscii, LongTextsConvertWordByWord) {
  struct Case {
    std::vector<int> word, out;
  } cases[] = {
      {{72, 169, 32}, {207, 232, 179, 32}},                 // the reph goes in front of its cluster
      {{113, 183, 86, 32}, {179, 232, 194, 219, 162, 32}},  // the vowel sign I behind its cluster
      {{106, 109, 169, 32}, {207, 232, 179, 232, 214, 218, 32}},
      {{66, 170, 32}, {167, 162, 32}},
  };
  for (const auto& c : cases) {
    std::string text, expected, out;
    for (int n = 0; n < 3000; ++n) text += fromInts(c.word), expected += fromInts(c.out);
    Sl30ToIscii(text, out, installed());
    EXPECT_EQ(out, expected) << hexBytes(fromInts(c.word));
  }
}

// The signs that the encoder settles and the nukta signs that it moves, at every place in a text of other words
// (across the runs that the encoder leaves untouched) and at its end: each converts as it does alone.
TEST(Sl30ToIscii, SignsAnywhereInTheText) {
  struct Case {
    std::vector<int> word, out;
  } cases[] = {
      {{72, 167, 123}, {179, 225, 162}},  // the anusvara goes behind the vowel sign
      {{72, 123, 123}, {179, 225}},       // two equal signs: one stays
      {{72, 123, 109}, {179, 229}},       // E with AA is O
      {{72, 123}, {179, 225}},            // a sign that nothing settles
      // The nukta signs, which go behind their letter.
      {{181, 72}, {179, 233}},
      {{181, 181, 72}, {179, 233}},                 // two in a row count as one
      {{181, 200, 72}, {191, 232, 191, 179, 233}},  // behind the next letter glyph
      {{181, 193, 96, 109}, {186, 233, 232, 205, 218}},
  };
  const std::string plain = fromInts({72, 36, 32}), plainOut = fromInts({179, 32});  // "क "
  for (const auto& c : cases) {
    for (int before = 0; before <= 24; ++before) {
      for (int after : {0, 1, 7}) {
        std::string text, expected, out;
        for (int n = 0; n < before; ++n) text += plain, expected += plainOut;
        text += fromInts(c.word), expected += fromInts(c.out);
        for (int n = 0; n < after; ++n) text += plain, expected += plainOut;
        Sl30ToIscii(text, out, installed());
        EXPECT_EQ(hexBytes(out), hexBytes(expected)) << hexBytes(fromInts(c.word)) << " after " << before << " words";
      }
    }
  }
}

TEST(Sl30ToIscii, MissingTablesAreEachReported) {
  Tables t(Files{{"fullchar.prv", "\n"}});
  std::string text = "A", out;
  try {
    Sl30ToIscii(text, out, t.folder());
    FAIL() << "the conversion went on without its tables";
  } catch (const ConversionFailure& f) {
    EXPECT_EQ(f.title, "Error@002");
    EXPECT_EQ(f.text, "File Not Found!");
  }
}

TEST(PcIsciiToRoman, Letters) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {b({146}), "k"},
      {b({146, 234}), "Ka"},
      {b({146, 32, 146}), "K K"},
      {b({146, 249, 230}), "Ksha"},
      {b({153, 249, 155, 234}), "Dnya"},
      {b({153, 249, 167}), "Jpa"},
      {b({146, 129}), "Kan"},
      {b({146, 129, 167}), "Kamp"},
      {b({131, 129}), "An"},
      {b({168, 250, 234}), "Fa"},
      {b({146, 249, 228, 234}), "Kwa"},
      {b({228, 234}), "Va"},
      {b({65, 32, 66}), "A B"},
      {b({97, 32, 32, 98, 32}), "A  B "},             // English letters are capitalised too
      {b({153, 249, 155, 32, 146, 234}), "Dny Ka"},  // the first letter after the three bytes of "dny"
      {b({129, 146}), "k"},             // an anusvara at the start writes nothing
      {b({146, 251, 32, 130}), "Ka "},  // danda and visarga vanish
      {b({152, 152}), "Chhachh"},       // the longest letters with their "a"
      {b({146, 249, 152}), "Kchha"},    // a conjunct at the end keeps its vowel
  };
  for (const auto& c : cases) {
    std::string out;
    PcIsciiToRoman(c.in, out);
    EXPECT_EQ(out, c.out) << hexBytes(c.in);
    out = std::string(300, 'x');  // what an earlier text left is written over, not added to
    PcIsciiToRoman(c.in, out);
    EXPECT_EQ(out, c.out) << hexBytes(c.in) << " into a used string";
  }
}

// The Roman letters in the three cases of the Roman targets, from PC-ISCII and straight from ISCII: ISCII is read
// as its PC-ISCII form would be (digits, ATR and every letter), and the small and capital cases hold for the
// letters of English runs too.
TEST(PcIsciiToRoman, LetterCasesAndIsciiText) {
  auto cased = [](std::string s, RomanCase letterCase) {
    for (char& c : s) {
      if (letterCase == RomanCase::kUpper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
      if (letterCase == RomanCase::kLower && c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    }
    return s;
  };
  struct Case {
    std::string iscii, lower, upper, asProduced;
  } cases[] = {
      {b({179, 218}), "ka", "KA", "Ka"},
      {b({179, 218, 32, 204, 218}), "ka ma", "KA MA", "Ka Ma"},
      {b({186, 232, 188, 218}), "dnya", "DNYA", "Dnya"},
      {b({201, 233, 218}), "fa", "FA", "Fa"},
      {b({179, 232, 212, 218}), "kwa", "KWA", "Kwa"},
      {b({179, 162, 200}), "kamp", "KAMP", "Kamp"},
      {b({65, 98, 32, 67, 100}), "ab cd", "AB CD", "Ab Cd"},
      {b({241, 242, 32, 250}), "01 9", "01 9", "01 9"},   // ISCII digits are the ASCII digits
      {b({179, 232, 184}), "kcha", "KCHA", "Kcha"},       // a conjunct at the end keeps its vowel
      {b({239, 66, 179}), "bk", "BK", "Bk"},              // ATR writes nothing, the byte after it is read on its own
      {b({162, 179}), "k", "K", "k"},                     // an anusvara at the start writes nothing
  };
  for (const auto& c : cases) {
    std::string pc, out;
    IsciiToPcIscii(c.iscii, pc);
    const std::pair<RomanCase, std::string> expected[] = {
        {RomanCase::kLower, c.lower}, {RomanCase::kUpper, c.upper}, {RomanCase::kAsProduced, c.asProduced}};
    for (const auto& [letterCase, text] : expected) {
      out = std::string(300, 'x');
      IsciiToRoman(c.iscii, out, letterCase);
      EXPECT_EQ(out, text) << hexBytes(c.iscii);
      PcIsciiToRoman(pc, out, letterCase);
      EXPECT_EQ(out, text) << hexBytes(pc);
    }
  }
  // Every pair of bytes, in the three cases: the ISCII reading agrees with the PC-ISCII one, and the cases with
  // the letters as produced.
  for (int x = 0; x < 256; ++x) {
    for (int y = 0; y < 256; y += 3) {
      const std::string iscii = b({x, y, 179});
      std::string pc, produced, out;
      IsciiToPcIscii(iscii, pc);
      PcIsciiToRoman(pc, produced);
      for (RomanCase letterCase : {RomanCase::kLower, RomanCase::kUpper, RomanCase::kAsProduced}) {
        const std::string want = letterCase == RomanCase::kAsProduced ? produced : cased(produced, letterCase);
        IsciiToRoman(iscii, out, letterCase);
        ASSERT_EQ(out, want) << hexBytes(iscii);
        PcIsciiToRoman(pc, out, letterCase);
        ASSERT_EQ(out, want) << hexBytes(pc);
      }
    }
  }
}

// The byte maps and the Roman letters write over what their output held, for every byte.
TEST(PcIsciiConverters, WriteOverWhatTheOutputHeld) {
  std::string every;
  for (int k = 255; k >= 1; --k) every += static_cast<char>(k);
  for (auto convert : {&IsciiToPcIscii, &PcIsciiToIscii, &PcIsciiToRoman}) {
    std::string fresh, used(4096, 'x');
    const int n = convert(every, fresh);
    EXPECT_EQ(convert(every, used), n);
    EXPECT_EQ(used, fresh);
    EXPECT_EQ(static_cast<size_t>(n), fresh.size());
  }
  std::string pc;
  IsciiToPcIscii(every, pc);
  EXPECT_EQ(pc.size(), every.size()) << "one byte for each byte";
}

}  // namespace
