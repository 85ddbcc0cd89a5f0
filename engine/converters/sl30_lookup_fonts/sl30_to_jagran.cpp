// The writers of the newspaper layout (Chanakya, Jagran, AU, Maharashtra Times, MG Shree, UNI) and of Webdunia:
// sl30 into each face by forward lookups, with the glyph of क्र (and फ्र in Webdunia).
// The faces of the newspaper layout are written as their typists type them, through one routine: the spacer 164
// after the letters that carry a trail mark (Jagran: its own spacers), the spacing glyph 85 after र and ह (behind
// the signs under them), the O and AU signs as the glyphs 244 and 245 (not the AA bar and the E or AI sign), and the
// nukta right after its letter (sl30 sets it before). What a face does otherwise is its own: the glyphs of its map
// (the family table's rows), the conjunct glyphs its rules write, the byte of its nukta (UNI's "$"), and UNI's
// i with anusvara, whose anusvara follows the letter (its 168 is ई).
// Webdunia writes "U" for every "$" and the nukta after its letter.
#include <array>
#include <bit>
#include <iterator>

#include "engine_frame.h"
#include "engine_registry.h"
#include "sl30_rules.h"
#include "family_bytes.h"
#include "newspaper_output.h"

namespace glyphrecoder {
namespace {

using namespace sl30rules;
using newspaper::NewspaperOutput;

constexpr ByteSet kJagranSpacedA = {68, 71, 92, 186, 233, 234};
constexpr ByteSet kJagranSpacedB = {76, 78, 99, 105};
constexpr SequenceRule kNewspaperPairs[] = {
    {{{72}, {171}}, {82}, kSSul},
    // the AA bar and an E or AI sign (with the anusvara or the reph) are the O or AU glyph
    {{{109}, {123}}, {244}, kS3S4},
    {{{109}, {124}}, {244, 162}, kS3S4},
    {{{109}, {125}}, {244, 252}, kS3S4},
    {{{109}, {126}}, {244, 90}, kS3S4},
    {{{109}, {161}}, {245}, kS3S4},
    {{{109}, {162}}, {245, 162}, kS3S4},
    {{{109}, {163}}, {245, 252}, kS3S4},
    {{{109}, {164}}, {245, 90}, kS3S4},
    // ई with the anusvara: इ and the glyph of the reph with the anusvara
    {{{66}, {169}, {167}}, {167, 90}, kS3S4},
};
constexpr SequenceRule kWebduniaPairs[] = {
    {{{72}, {171}}, {216}, kSSul},
    {{{92}, {171}}, {221}, kSSul},
};

// र and ह, which typists follow with the spacing glyph 85, and the signs that sit under them (the U and UU signs,
// vocalic R): the spacing glyph comes after those.
constexpr ByteSet kSpacedBy85 = {97, 104};
constexpr ByteSet kSignsUnder = {119, 120, 121, 122, 165, 254, 255};
constexpr uint8_t kSpacer85 = family_bytes::jagran::kSpacer;
static_assert(family_bytes::jagran::kNuktaAfter == family_bytes::indica::kNuktaAfter,
              "the two faces of the layout share their nukta glyph");
constexpr ByteSet kSpacers = {kSpacer85, family_bytes::indica::kSpacer};

// The sl30 letters and conjuncts after which UNI writes the anusvara of its held i with anusvara.
constexpr ByteSet kLetters =
    ByteSet::Range(65, 108) | ByteSet::Range(131, 143) | ByteSet{152, 155, 156} | ByteSet::Range(184, 186) |
    ByteSet{188, 190, 195} | ByteSet::Range(197, 201) | ByteSet{204} | ByteSet::Range(208, 219) |
    ByteSet{222, 224, 225, 231, 233, 234, 239, 240, 242, 243} | ByteSet::Range(245, 248) | ByteSet{252, 253};

// What the routine asks of each byte it walks, as one load: the flags of byte b.
enum ByteKind : uint8_t {
  kMark = 1,        // a trail mark (36, 62), the nukta that sl30 sets before its letter (181, 182) or the i with
                    // anusvara (113): handled on their own
  kSpaced = 2,      // र and ह: the spacing glyph 85 follows them
  kSignUnder = 4,   // a sign that sits under them
  kLetter = 8,      // a letter or conjunct after which a held anusvara is written
};
constexpr std::array<uint8_t, 256> kByteKinds = [] {
  std::array<uint8_t, 256> kinds{};
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    uint8_t kind = 0;
    if (byte == 36 || byte == 62 || byte == 181 || byte == 182 || byte == 113) kind |= kMark;
    if (kSpacedBy85.contains(byte)) kind |= kSpaced;
    if (kSignsUnder.contains(byte)) kind |= kSignUnder;
    if (kLetters.contains(byte)) kind |= kLetter;
    kinds[static_cast<size_t>(b)] = kind;
  }
  return kinds;
}();

// A face's conjunct glyphs followed by the layout's pairs, as one indexed table: the first row that matches is the
// one the face's rows and then the layout's rows, tried in turn, find.
template <size_t N>
constexpr std::array<SequenceRule, N + std::size(kNewspaperPairs)> WithLayoutPairs(const SequenceRule (&own)[N]) {
  std::array<SequenceRule, N + std::size(kNewspaperPairs)> rows{};
  size_t r = 0;
  for (const SequenceRule& row : own) rows[r++] = row;
  for (const SequenceRule& row : kNewspaperPairs) rows[r++] = row;
  return rows;
}
constexpr std::array<SequenceRule, std::size(kNewspaperPairs)> LayoutPairs() {
  std::array<SequenceRule, std::size(kNewspaperPairs)> rows{};
  for (size_t r = 0; r < rows.size(); ++r) rows[r] = kNewspaperPairs[r];
  return rows;
}

// How the walk takes a byte of the text while no nukta and no held sign wait, as one load.
enum WalkKind : uint8_t {
  kWalkLookup = 1,  // no row starts with it and it is no blank, mark, र or ह or the opening of an English run: its
                    // forward lookup and nothing else (most letters and signs)
  kWalkBlank,       // a control byte or a blank, written as it stands
  kWalkPair,        // rows start with it: its forward lookup when none of them can match with the byte after it
  kWalkSpaced,      // र or ह, where no row starts: the row, the signs under it and the spacing glyph 85
  kWalkTrail,       // a trail mark (36, 62): the face's spacer after some letters
  kWalkOther,       // the long way
};

// The rows of a face with the kind of each byte.
template <size_t N>
struct FaceRows {
  static_assert(SequenceTable<N>::kWords == 1, "the rows of a face are one word of candidates");
  SequenceTable<N> pairs;
  std::array<uint8_t, 256> kinds{};
  // The rows of two bytes that every face has: such a row matches wherever it is a candidate (both its places hold
  // the bytes there), so the first candidate is the row that matches when it is one of these.
  uint64_t twoBytes = 0;
  std::array<uint8_t, N> outputLengths{};  // the bytes of each row's output, up to its first 0

  constexpr explicit FaceRows(const std::array<SequenceRule, N>& rows) : pairs(rows) {
    for (size_t r = 0; r < N; ++r) {
      const SequenceRule& row = rows[r];
      if (row.only == 0 && !row.pattern[1].empty() && row.pattern[2].empty()) twoBytes |= uint64_t{1} << r;
      while (outputLengths[r] < std::size(row.output) && row.output[outputLengths[r]] != 0) ++outputLengths[r];
    }
    std::array<bool, 256> starts{};
    for (const SequenceRule& row : rows) {
      for (int b = 0; b < 256; ++b) {
        if (row.pattern[0].contains(static_cast<uint8_t>(b))) starts[static_cast<size_t>(b)] = true;
      }
    }
    for (int b = 0; b < 256; ++b) {
      const auto at = static_cast<size_t>(b);
      const uint8_t kind = kByteKinds[at];
      if (b <= 32) {
        kinds[at] = kWalkBlank;
      } else if (b == 36 || b == 62) {
        kinds[at] = kWalkTrail;
      } else if (b == '(' || (kind & kMark) != 0) {
        kinds[at] = kWalkOther;
      } else if (starts[at]) {
        kinds[at] = (kind & kSpaced) != 0 ? kWalkOther : kWalkPair;
      } else {
        kinds[at] = (kind & kSpaced) != 0 ? kWalkSpaced : kWalkLookup;
      }
    }
  }
};

// What a face of the layout writes in its own way.
template <class Table>
struct NewspaperFace {
  const Table& rows;                  // its conjunct glyphs, then the layout's pairs
  uint8_t nukta;                      // the nukta glyph, typed right after its letter
  std::string_view nuktaCheck;        // the overflow check made before it
  uint8_t heldSlot = 0, heldSign = 0; // sl30's i with anusvara as the i now and the anusvara after the letter
                                      // (0: the i with anusvara is looked up)
};

// Appends the glyphs of a letter with the nukta right after them, before the spacing glyphs that close them
// (Jagran's क is 183 and three 85); the first glyph stays before it.
[[gnu::always_inline]] inline void PushWithNukta(NewspaperOutput& out, std::string_view glyphs, uint8_t nukta,
                                                std::string_view nuktaCheck) {
  size_t at = glyphs.size();
  while (at > 1 && kSpacers.contains(static_cast<uint8_t>(glyphs[at - 1]))) --at;
  for (size_t k = 0; k < at; ++k) out.Push(static_cast<uint8_t>(glyphs[k]));
  out.Check(nuktaCheck);
  out.Push(nukta);
  for (size_t k = at; k < glyphs.size(); ++k) out.Push(static_cast<uint8_t>(glyphs[k]));
}

// The output bytes of a rule, up to the first 0.
std::string_view RuleBytes(const SequenceRule& rule) {
  size_t n = 0;
  while (n < std::size(rule.output) && rule.output[n] != 0) ++n;
  return {reinterpret_cast<const char*>(rule.output), n};
}

// Appends the glyphs of र or ह (row b) and of the signs under it that follow it, then the spacing glyph 85; `p`
// stands after b and moves past the signs.
[[gnu::always_inline]] inline void PushSpaced(const newspaper::SourceRows& rows, NewspaperOutput& out, const uint8_t*& p) {
  while (kByteKinds[*p] & kSignUnder) {
    out.Check(kS3S4);
    out.PushRow(rows, *p);
    ++p;
  }
  out.Check(kS3S4);
  out.Push(kSpacer85);
}

// One walk over the text into a NewspaperOutput block. While no nukta and no held sign wait and the text is far
// from the limit, the bytes that take their forward lookup (most letters and signs), blanks, and र and ह go without
// checks; every other byte takes the long way with its checks. `trailSpacer(out, before)` writes the spacer of a
// trail mark (36 or 62), `before(k)` being the byte k places before it (0 before the start of the text).
template <class Table, class TrailSpacer>
void Sl30ToNewspaper(FontConverter& fc, const NewspaperFace<Table>& face, TrailSpacer trailSpacer) {
  const std::string_view text = fc.InputText;
  // InputText is a string: the byte after its end reads as 0, as a position past the end does.
  const auto* const start = reinterpret_cast<const uint8_t*>(text.data());
  const uint8_t* const end = start + text.size();
  fc.OutputBuffer.clear();
  newspaper::Room room;
  NewspaperOutput out(fc.OutputBuffer, room);
  const newspaper::SourceRows rows(fc);
  const auto& kinds = face.rows.kinds;
  // The bytes k places before p (0 before the start of the text), for the spacers of trail marks.
  const auto before = [start](const uint8_t* p) {
    return [p, at = static_cast<size_t>(p - start)](size_t k) -> uint8_t { return at >= k ? *(p - k) : 0; };
  };
  bool nukta = false, held = false;
  const uint8_t* p = start;
  // The stretch read without checks holds while every step, the long way too, writes at most kMostPerByte bytes for
  // each byte it reads: it is worked out again when the walk reaches its end and after an English run.
  const uint8_t* safe = p;
  while (p < end) {
    if (p >= safe) safe = out.SafeEnd(p, end);
    if (!nukta && !held && p < safe) {
      uint8_t* to = out.at;
      while (p < safe) {
        const uint8_t b = *p;
        const uint8_t kind = kinds[b];
        if (kind == kWalkLookup) [[likely]] {
          to = rows.Copy(to, b);
          ++p;
        } else if (kind == kWalkPair) {
          const uint64_t candidates = face.rows.pairs.Candidates(0, b, p[1]);
          if (candidates == 0) {
            to = rows.Copy(to, b);
            ++p;
          } else {
            // The first row that may match is the row that matches when it is a row of two bytes: its output, as
            // the long way writes it (its check passes in the stretch).
            const auto r = static_cast<size_t>(std::countr_zero(candidates));
            if (((face.rows.twoBytes >> r) & 1) == 0) break;
            const uint8_t* const output = face.rows.pairs.row(r).output;
            to[0] = output[0];
            to[1] = output[1];
            to[2] = output[2];
            to += face.rows.outputLengths[r];
            p += 2;
          }
        } else if (kind == kWalkBlank) {
          *to = b;
          to += b != 0;
          ++p;
        } else if (kind == kWalkSpaced) {
          to = rows.Copy(to, b);
          ++p;
          out.at = to;
          PushSpaced(rows, out, p);
          to = out.at;
        } else if (kind == kWalkTrail) {
          out.at = to;
          trailSpacer(out, before(p));
          to = out.at;
          ++p;
        } else {
          break;
        }
      }
      out.at = to;
      if (p >= safe) continue;
    }
    const size_t i = static_cast<size_t>(p - start);
    const uint8_t b = *p;
    if (kinds[b] == kWalkLookup && !nukta && !held) {  // near the limit
      out.Check(kS3S4);
      out.PushRow(rows, b);
      ++p;
      continue;
    }
    if (b <= 32) {
      out.Check(kS3S4);
      out.Push(b);
      ++p;
      continue;
    }
    if (b == '(' && IsEngMarkOpen(text, i)) {
      p = start + out.CopyEngMarkRun(fc, i);
      safe = p;
      continue;
    }
    const uint8_t kind = kByteKinds[b];
    if (kind & kMark) {
      if (b == 36 || b == 62) {
        trailSpacer(out, before(p));
        ++p;
        continue;
      }
      if (b == 181 || b == 182) {
        nukta = true;
        ++p;
        continue;
      }
      if (face.heldSlot != 0) {  // 113
        out.Check(kISfS);
        out.Push(face.heldSlot);
        held = true;
        ++p;
        continue;
      }
    }
    // The first row of the face's table that matches here, else the byte's forward lookup.
    const SequenceRule* rule = nullptr;
    size_t n = 1;
    const uint8_t second = p[1];
    using Pairs = decltype(face.rows.pairs);
    for (size_t w = 0; w < Pairs::kWords && rule == nullptr; ++w) {
      for (uint64_t c = face.rows.pairs.Candidates(w, b, second); c != 0; c &= c - 1) {
        const SequenceRule& row = face.rows.pairs.row(w * 64 + static_cast<size_t>(std::countr_zero(c)));
        if (const size_t length = MatchLength(fc, i, row, 0)) {
          rule = &row;
          n = length;
          break;
        }
      }
    }
    if (rule != nullptr) {
      if (!rule->check.empty()) out.Check(rule->check);
      if (nukta) {
        PushWithNukta(out, RuleBytes(*rule), face.nukta, face.nuktaCheck);
      } else {
        out.PushOutput(rule->output);
      }
    } else {
      out.Check(kS3S4);
      if (nukta) {
        PushWithNukta(out, fc.SourceRow(b), face.nukta, face.nuktaCheck);
      } else {
        out.PushRow(rows, b);
      }
    }
    nukta = false;
    p += n;
    if (n == 1 && (kind & kSpaced)) PushSpaced(rows, out, p);
    if (held && (p - start > static_cast<ptrdiff_t>(i + 1) || (kind & kLetter))) {
      out.Check(kISfS);
      out.Push(face.heldSign);
      held = false;
    }
  }
  out.Flush();
}

// The Chanakya spacer of a trail mark: after क फ ऊ क्त, and two places after क and फ.
constexpr ByteSet kIndicaSpaced1 = {68, 72, 92, 186}, kIndicaSpaced2 = {72, 92};
constexpr auto ChanakyaSpacerOf(uint8_t spacer) {
  return [spacer](NewspaperOutput& out, auto before) {
    if (kIndicaSpaced1.contains(before(1)) || kIndicaSpaced2.contains(before(2))) out.Push(spacer);
  };
}

// The faces' own conjunct glyphs: the glyphs the layout has for these clusters, which their rules write.
constexpr SequenceRule kAuPairs[] = {
    {{{203}, {90}}, {37}, kSSul},
    {{{196}, {109}}, {64}, kSSul},
    {{{183}, {77}}, {66}, kSSul},
    {{{241}, {90}}, {70}, kSSul},
    {{{78}, {158}}, {74}, kSSul},
    {{{251}, {109}}, {159, 230}, kSSul},  // श्र (111 is the font's श)
    {{{76}, {178}, {186}}, {45}, kSSul},
    {{{107}, {178}}, {153}, kSSul},
    {{{177}, {178}}, {154}, kSSul},
    {{{108}, {178}}, {159}, kSSul},
    {{{178}, {99}}, {163}, kSSul},
    {{{239}, {158}}, {166}, kSSul},
    {{{71}, {165}}, {172}, kSSul},
    {{{99}, {165}}, {173, 173}, kSSul},
    {{{187}, {90}}, {175}, kSSul},
    {{{218}, {178}}, {178}, kSSul},
    {{{215}, {171}}, {181}, kSSul},
    {{{83}, {178}, {81}}, {189}, kSSul},
};

// Maharashtra Times and MG Shree (one layout): their 111 is श्र.
constexpr SequenceRule kMahatimesPairs[] = {
    {{{196}, {109}}, {64}, kSSul},
    {{{183}, {77}}, {66}, kSSul},
    {{{38}, {38}}, {72}, kSSul},
    {{{78}, {158}}, {74}, kSSul},
    {{{196}, {79}}, {84}, kSSul},
    {{{251}, {109}}, {111}, kSSul},
    {{{83}, {84}}, {98}, kSSul},
    {{{76}, {178}, {186}}, {150}, kSSul},
    {{{107}, {178}}, {153}, kSSul},
    {{{177}, {178}}, {154}, kSSul},
    {{{108}, {178}}, {159}, kSSul},
    {{{178}, {99}}, {163}, kSSul},
    {{{239}, {158}}, {166}, kSSul},
    {{{71}, {165}}, {172}, kSSul},
    {{{99}, {165}}, {173}, kSSul},
    {{{187}, {90}}, {175}, kSSul},
    {{{218}, {178}}, {178}, kSSul},
    {{{215}, {171}}, {181}, kSSul},
    {{{83}, {178}, {81}}, {189}, kSSul},
};

// UNI: a local change of the layout (its 89 is फ्र, 90 ट्व, 168 ई, 240 न्न्, 253 the AA bar with the rakar).
constexpr SequenceRule kUniPairs[] = {
    {{{203}, {90}}, {37}, kSSul},
    {{{129}, {109}}, {64}, kSSul},
    {{{109}, {179}}, {65}, kSSul},
    {{{103}, {179}}, {70}, kSSul},
    {{{78}, {158}}, {74}, kSSul},
    {{{78}, {178}, {100}}, {74}, kSSul},
    {{{72}, {171, 172}}, {82}, kSSul},
    {{{196}, {79}}, {84}, kSSul},
    {{{92}, {171, 172}}, {89}, kSSul},
    {{{81}, {178}, {100}}, {90}, kSSul},
    {{{81}, {158}}, {90}, kSSul},
    {{{72}, {179}}, {147}, kSSul},
    {{{72}, {178}, {90}}, {147}, kSSul},
    {{{66}, {169}}, {168}, kSSul},
    {{{73}, {179}}, {175}, kSSul},
    {{{73}, {178}, {90}}, {175}, kSSul},
    {{{83}, {178}, {81}}, {189}, kSSul},
    {{{221}, {221}}, {240}, kSSul},
    {{{109}, {171}}, {253}, kSSul},
    // the O and AU glyphs with the reph and the anusvara: the reph 252 and the anusvara 162 (90 is ट्व)
    {{{109}, {126}}, {244, 252, 162}, kS3S4},
    {{{109}, {164}}, {245, 252, 162}, kS3S4},
};

constexpr FaceRows kLayoutRows(LayoutPairs());
constexpr FaceRows kAuRows(WithLayoutPairs(kAuPairs));
constexpr FaceRows kMahatimesRows(WithLayoutPairs(kMahatimesPairs));
constexpr FaceRows kUniRows(WithLayoutPairs(kUniPairs));

constexpr NewspaperFace kIndica{kLayoutRows, family_bytes::indica::kNuktaAfter, kS3S4};
constexpr NewspaperFace kJagran{kLayoutRows, family_bytes::jagran::kNuktaAfter, kS3S4};
constexpr NewspaperFace kAu{kAuRows, family_bytes::au::kNuktaAfter, kSISf};
constexpr NewspaperFace kMahatimes{kMahatimesRows, family_bytes::mahatimes::kNuktaAfter, kSISf};
constexpr NewspaperFace kMgshree{kMahatimesRows, family_bytes::mgshree::kNuktaAfter, kSISf};
constexpr NewspaperFace kUni{kUniRows, family_bytes::uni::kNuktaAfter, kSISf, family_bytes::uni::kHeldI,
                             family_bytes::uni::kHeldAnusvara};

}  // namespace

void Sl30ToIndica(FontConverter& fc) { Sl30ToNewspaper(fc, kIndica, ChanakyaSpacerOf(family_bytes::indica::kSpacer)); }

void Sl30ToJagran(FontConverter& fc) {
  Sl30ToNewspaper(fc, kJagran, [](NewspaperOutput& out, auto before) {
    if (kJagranSpacedA.contains(before(1)) || kJagranSpacedA.contains(before(2))) out.Push(164);
    if (kJagranSpacedB.contains(before(1)) || kJagranSpacedB.contains(before(2))) out.Push(164);
  });
}

void Sl30ToAu(FontConverter& fc) { Sl30ToNewspaper(fc, kAu, ChanakyaSpacerOf(family_bytes::au::kSpacer)); }

void Sl30ToMahatimes(FontConverter& fc) {
  Sl30ToNewspaper(fc, kMahatimes, ChanakyaSpacerOf(family_bytes::mahatimes::kSpacer));
}

void Sl30ToMgshree(FontConverter& fc) {
  Sl30ToNewspaper(fc, kMgshree, ChanakyaSpacerOf(family_bytes::mgshree::kSpacer));
}

void Sl30ToUni(FontConverter& fc) { Sl30ToNewspaper(fc, kUni, ChanakyaSpacerOf(family_bytes::uni::kSpacer)); }

void Sl30ToWebdunia(FontConverter& fc) {
  bool trail = false;
  WalkHubText(fc, kSSul, [&](size_t i, uint8_t b) -> size_t {
    if (b == 36) {
      Append(fc, {family_bytes::webdunia::kSpacer});
      return 1;
    }
    if (b == 62) return 1;
    if (size_t n = ApplySequence(fc, i, kWebduniaPairs)) return n;
    if (b == 181 || b == 182) {
      trail = true;
      return 1;
    }
    ForwardLookupChecked(fc, kSSul, b);
    if (trail) {
      AppendChecked(fc, kSISf, {43});
      trail = false;
    }
    return 1;
  });
}

GLYPHRECODER_ENGINE(Sl30ToIndica);
GLYPHRECODER_ENGINE(Sl30ToJagran);
GLYPHRECODER_ENGINE(Sl30ToAu);
GLYPHRECODER_ENGINE(Sl30ToMahatimes);
GLYPHRECODER_ENGINE(Sl30ToMgshree);
GLYPHRECODER_ENGINE(Sl30ToUni);
GLYPHRECODER_ENGINE(Sl30ToWebdunia);

}  // namespace glyphrecoder
