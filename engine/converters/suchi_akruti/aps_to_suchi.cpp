// ApsToSuchi: aps text into suchi. Every check is titled "Error@Aps_2_Suc".
//
// aps builds क and फ from a left part (135 and 137 for क, 185 for फ), the join 227, the signs typed inside the
// letter (the sign table) and the end 138; a half form that the table marks as a lead byte reads with the join 227
// as the full letter (its TargetTokens row). 227 before 228 or 229 is the sign I with the anusvara held after the
// next glyph; 227 before 232-235 is the II forms; 242-248 the E and AI forms with anusvara and reph.
//
// Where this reader differs from its rules as first written: a क or फ whose inner glyph is not a sign of the table
// used to be dropped with that glyph; the letter is kept and the glyph and the end are read on their own.
#include "engine_registry.h"
#include "suchi_akruti.h"

namespace glyphrecoder {
namespace {

// The sign glyphs typed between the parts of a letter and the hub bytes they read as.
constexpr ByteOutput kSigns[] = {
    {226, {139}},      {236, {229}},      {238, {231}},      {240, {254}},      {241, {190}},
    {242, {190, 139}}, {243, {190, 123}}, {244, {190, 124}}, {245, {238}},      {246, {238, 139}},
    {247, {238, 123}}, {248, {238, 124}}, {249, {155}},      {250, {138}},
};

constexpr uint8_t kJoin = 227;
constexpr uint8_t kEnd = 138;

constexpr SequenceRule kLetters[] = {
    {{{135}, {kJoin}, {kEnd}}, {253}, kApsSuc},
};

constexpr SequenceRule kGlyphs[] = {
    {{{137}, {kJoin}, {kEnd}}, {253, 125, 244}, kApsSuc},
};

constexpr SequenceRule kLaterGlyphs[] = {
    {{{135}, {kJoin}, {139}}, {161}, kApsSuc},
    {{{167}, {kJoin}, {kEnd}}, {197}, kApsSuc},
    {{{185}, {kJoin}, {139}}, {176}, kApsSuc},
    {{{168}, {kJoin}, {201}}, {247}, kApsSuc},
    {{{kJoin}, {228}}, {252}, kApsSuc},
};

constexpr ByteOutput kJoinForms[] = {{232, {227}}, {233, {227, 140}}, {234, {227, 123}}, {235, {227, 124}}};
constexpr ByteOutput kSignForms[] = {{242, {190, 140}}, {243, {190, 123}}, {244, {190, 124}},
                                     {246, {238, 140}}, {247, {238, 123}}, {248, {238, 124}}};

// Appends `head`, then the sign of `glyph` and `tail`; nothing when the glyph is not a sign. One check before.
bool AppendWithSign(FontConverter& fc, std::initializer_list<uint8_t> head, uint8_t glyph,
                    std::initializer_list<uint8_t> tail) {
  const ByteOutput* sign = FindOutput(kSigns, glyph);
  if (!sign) return false;
  fc.CheckOverflow(kApsSuc);
  Append(fc, head);
  AppendOutput(fc, *sign);
  Append(fc, tail);
  return true;
}

}  // namespace

void ApsToSuchi(FontConverter& fc) {
  bool pending = false, found = false;
  WalkInput(fc, {122, kApsSuc}, [&](size_t i, uint8_t b) -> size_t {
    const uint8_t next = fc.InputAt(i + 1), next2 = fc.InputAt(i + 2), next3 = fc.InputAt(i + 3);
    if (b == 210) {
      AppendChecked(fc, kApsSuc, {151, 254});
      return 1;
    }
    if (size_t n = ApplySequence(fc, i, kLetters)) return n;
    if (b == 135 && next == kJoin && next3 == kEnd) {
      if (AppendWithSign(fc, {253}, next2, {})) return 4;
      AppendChecked(fc, kApsSuc, {253});  // keep the letter
      return 2;
    }
    if (size_t n = ApplySequence(fc, i, kGlyphs)) return n;
    if (b == 137 && next == kJoin && next3 == kEnd) {
      if (AppendWithSign(fc, {253, 125}, next2, {244})) return 4;
      AppendChecked(fc, kApsSuc, {253, 125});
      return 2;
    }
    if (b == 185 && next == kJoin && next2 == kEnd) {
      AppendChecked(fc, kApsSuc, {152});
      return 3;
    }
    if (b == 185 && next == kJoin && next3 == kEnd) {
      fc.CheckOverflow(kApsSuc);
      if (next2 == 195) {
        Append(fc, {152, 123});
      } else if (next2 == 198) {
        Append(fc, {152, 125, 244});
      } else if (!AppendWithSign(fc, {152}, next2, {})) {
        Append(fc, {152});
        return 2;
      }
      return 4;
    }
    if (b == 185 && next == kJoin && next2 == 198 && fc.InputAt(i + 4) == kEnd) {
      if (AppendWithSign(fc, {152, 125}, next3, {244})) return 5;
      AppendChecked(fc, kApsSuc, {152, 125});
      return 3;
    }
    if (size_t n = ApplySequence(fc, i, kLaterGlyphs)) return n;
    if (b == kJoin && next == 229) {
      AppendChecked(fc, kApsSuc, {252});
      pending = true;
      return 2;
    }
    if (b == kJoin) {
      if (const ByteOutput* form = FindOutput(kJoinForms, next)) {
        fc.CheckOverflow(kApsSuc);
        AppendOutput(fc, *form);
        return 2;
      }
    }
    if (const ByteOutput* form = FindOutput(kSignForms, b)) {
      fc.CheckOverflow(kApsSuc);
      AppendOutput(fc, *form);
      return 1;
    }
    // The reverse lookup: a lead byte with the join reads as its TargetTokens row.
    size_t consumed = 1;
    const int row = fc.FindSourceRow(b, 0, fc.SuchiSourceRows);
    if (row >= 0) {
      fc.CheckOverflow(kApsSuc);
      if (fc.IsLeadByte(b) && next == kJoin) {
        fc.OutputBuffer.append(fc.TargetRow(row));
        consumed = 2;
      } else {
        Append(fc, {static_cast<uint8_t>(row)});
      }
      found = true;
    }
    if (pending && found) {
      AppendChecked(fc, kApsSuc, {140});
      pending = found = false;
    }
    if (row < 0) AppendChecked(fc, kApsSuc, {b});
    return consumed;
  });
  fc.CheckOverflow(kApsSuc);  // the last check, after the last byte
  ComposeSuchiConjuncts(fc);
}

GLYPHRECODER_ENGINE(ApsToSuchi);

}  // namespace glyphrecoder
