// Engines of the first suchi-group families. Two of them are on the main road: text of swadeshpremier and
// swadeshpremierdevoe is converted into suchi before anything else happens to it.
//
// Deliberate departures from the rules as first written, each because the rule lost or corrupted text:
// - The swadeshpremier-style fonts get the nukta written after its letter as 246 (SuchiToSwadeshpremier and its
//   two siblings write it so). Their font-to-suchi engines read that 246 as the nukta again (before the letter in
//   suchi) instead of looking it up as a glyph behind the letter; swadeshpremier already read its 226 that way.
// - WinkeybankToSuchi's "226 and whatever byte follows" keeps a following control or space byte (a line break
//   after the sign would otherwise vanish into an empty table row).
// - WinkeyToSuchi30 drops the space that Suchi30ToWinkey writes after क and क्क, so the text reads back as it was
//   written instead of gaining a word break after every such letter; and Suchi30ToWinkey writes that space once
//   where the suchi closing pass has set the mark twice.
// - ReorderSuchi40Marks leaves the ल of श्ल (191 182 226) as it is under the Marathi setting: turned into the
//   Marathi ल (156) it broke the sequence, and श्ल read back as two other letters.
#include "suchi_group1_engines.h"

#include "byte_set.h"
#include "conversion_failure.h"
#include "engine_registry.h"

namespace glyphrecoder {
namespace {

constexpr std::string_view kS3S4 = "Error@S3_2_S4";
constexpr std::string_view kS4S3 = "Error@S4_2_S3";
constexpr std::string_view kSSul = "Error@S_2_Sul";
constexpr std::string_view kSISf = "Error@S_2_ISf";
constexpr std::string_view kAkrSuc = "Error@Akr_2_Suc";
constexpr std::string_view kApsSuc = "Error@Aps_2_Suc";
constexpr std::string_view kISfS = "Error@ISf_2_S";
constexpr std::string_view kDvbS = "Error@Dvb_2_S";
constexpr std::string_view kSucDvb = "Error@Suc_2_Dvb";

// The nukta that the suchi-to-font engines of the swadeshpremier style write after its letter.
constexpr uint8_t kWrittenNukta = 246;

void Append(FontConverter& fc, std::initializer_list<uint8_t> bytes) {
  for (uint8_t b : bytes) fc.OutputBuffer.push_back(b);
}

void AppendChecked(FontConverter& fc, std::string_view title, std::initializer_list<uint8_t> bytes) {
  fc.CheckOverflow(title);
  Append(fc, bytes);
}

// The bytes that Suchi30ToWinkey's space follows, read back: the sign set A of the suchi closing pass.
constexpr ByteSet kSuchiSignsA = {229, 230, 231, 234, 235, 254};
constexpr ByteSet kSuchiSigns = ByteSet{229, 230, 231, 234, 235, 254} |
                                ByteSet{123, 124, 125, 126, 138, 139, 140, 155, 158, 190, 194, 221, 236, 237, 238, 245};

// SuchiToSwadeshpremier, SuchiToWinkeybank and SuchiToSwadeshpremierdevoe: one engine, pass-through limit L.
void SuchiToSwadeshpremierStyle(FontConverter& fc, uint8_t limit) {
  fc.OutputBuffer.clear();
  bool sign = false;
  size_t i = 0;
  while (i < fc.InputText.size()) {
    size_t after = fc.CopyEngMarkRun(i);
    if (after != i) {
      i = after;
      continue;
    }
    const uint8_t b = fc.InputAt(i);
    if (b <= limit) {
      AppendChecked(fc, kS3S4, {b});
    } else if (b == 244 || b == 62) {
      // the mark and the sl30 trail mark carry no text
    } else if (b == 230 || b == 245) {
      sign = true;
    } else {
      fc.CheckOverflow(kS3S4);
      fc.ForwardLookup(b);
      if (sign) {
        AppendChecked(fc, kSISf, {kWrittenNukta});
        sign = false;
      }
    }
    ++i;
  }
}

}  // namespace

// ---- swadeshpremier, swadeshpremierdevoe, Winkeybank --------------------------------------------------------

void SwadeshpremierToSuchi(FontConverter& fc) {
  fc.OutputBuffer.clear();
  size_t i = 0;
  while (i < fc.InputText.size()) {
    const uint8_t b = fc.InputAt(i), next = fc.InputAt(i + 1), next2 = fc.InputAt(i + 2);
    if (b <= 122) {
      AppendChecked(fc, kS3S4, {b});
      ++i;
      continue;
    }
    // The nukta typed after its letter goes before the letter in suchi.
    if (next == 226 || next == kWrittenNukta) AppendChecked(fc, kAkrSuc, {245});
    if (b == 226 || b == kWrittenNukta) {
      ++i;
    } else if (b == 213 && next == 162) {
      AppendChecked(fc, kSSul, {212});
      i += 2;
    } else if (b == 191 && next == 162) {
      AppendChecked(fc, kSSul, {152});
      i += 2;
    } else if (b == 219 && next == 162 && (next2 == 201 || next2 == 216)) {
      AppendChecked(fc, kSSul, {211});
      i += 3;
    } else {
      fc.CheckOverflow(kS3S4);
      fc.ForwardLookup(b);
      ++i;
    }
  }
  ComposeSuchiConjuncts(fc);
}

void SwadeshpremierdevoeToSuchi(FontConverter& fc) {
  fc.OutputBuffer.clear();
  size_t i = 0;
  while (i < fc.InputText.size()) {
    const uint8_t b = fc.InputAt(i), next = fc.InputAt(i + 1), next2 = fc.InputAt(i + 2);
    if (b <= 32) {
      AppendChecked(fc, kS3S4, {b});
      ++i;
      continue;
    }
    if (b == kWrittenNukta) {
      ++i;
      continue;
    }
    if (next == kWrittenNukta) AppendChecked(fc, kSSul, {245});
    // Steps 1 to 9: font sequences with a suchi text of their own.
    if (b == 212 && next == 233) {
      AppendChecked(fc, kSSul, {212});
      i += 2;
    } else if (b == 239 && next == 212) {
      AppendChecked(fc, kSSul, {252, 153});
      i += 2;
    } else if (b == 202 && next == 233) {
      AppendChecked(fc, kSSul, {152});
      i += 2;
    } else if (b == 202 && next == 242 && next2 == 233) {
      AppendChecked(fc, kSSul, {152, 254});
      i += 3;
    } else if (b == 218 && next == 242 && next2 == 233) {
      AppendChecked(fc, kSSul, {253, 229});
      i += 3;
    } else if (b == 218 && next == 244 && next2 == 233) {
      AppendChecked(fc, kSSul, {253, 254});
      i += 3;
    } else if (b == 219 && next == 194) {
      AppendChecked(fc, kSSul, {204});
      i += 2;
    } else if (b == 166 && next == 233) {
      AppendChecked(fc, kSSul, {207});
      i += 2;
    } else if (b == 186 && next == 193 && (next2 == 226 || next2 == 251)) {
      AppendChecked(fc, kSSul, {211});
      i += 3;
    } else {
      fc.CheckOverflow(kS3S4);
      fc.ForwardLookup(b);
      ++i;
    }
  }
  ComposeSuchiConjuncts(fc);
}

void WinkeybankToSuchi(FontConverter& fc) {
  fc.OutputBuffer.clear();
  size_t i = 0;
  while (i < fc.InputText.size()) {
    const uint8_t b = fc.InputAt(i), next = fc.InputAt(i + 1), next2 = fc.InputAt(i + 2);
    if (b <= 32) {
      AppendChecked(fc, kS3S4, {b});
      ++i;
      continue;
    }
    if (b == kWrittenNukta) {
      ++i;
      continue;
    }
    if (next == kWrittenNukta) AppendChecked(fc, kS3S4, {245});
    if (b == 206 && next == 199 && (next2 == 237 || next2 == 223)) {
      Append(fc, {222});
      i += 3;
    } else if (b == 167 && next == 198) {
      Append(fc, {233});
      i += 2;
    } else if (b == 226) {
      // The sign I with anusvara stands before its letter: the sign, the letter, the anusvara.
      Append(fc, {249});
      if (next != 0 && next <= 32) {
        Append(fc, {next});
      } else {
        fc.ForwardLookup(next);
      }
      Append(fc, {139});
      i += 2;
    } else {
      fc.CheckOverflow(kS3S4);
      fc.ForwardLookup(b);
      ++i;
    }
  }
  ComposeSuchiConjuncts(fc);
}

void SuchiToSwadeshpremier(FontConverter& fc) { SuchiToSwadeshpremierStyle(fc, 122); }
void SuchiToWinkeybank(FontConverter& fc) { SuchiToSwadeshpremierStyle(fc, 122); }
void SuchiToSwadeshpremierdevoe(FontConverter& fc) { SuchiToSwadeshpremierStyle(fc, 32); }

// ---- dvb, dvb30, dvbw ----------------------------------------------------------------------------------------

namespace {

// Hub bytes that release a pending anusvara or reph (the letters).
constexpr ByteSet kReleaseSet = ByteSet{128} | ByteSet::Range(130, 137) | ByteSet::Range(141, 154) |
                                ByteSet{156, 157} | ByteSet::Range(196, 220) | ByteSet{222} |
                                ByteSet::Range(224, 226) | ByteSet{228, 232, 233} | ByteSet::Range(239, 246) |
                                ByteSet{251} | ByteSet::Range(253, 255);

void DvbStyleToSuchi(FontConverter& fc, bool dvbw) {
  fc.OutputBuffer.clear();
  bool pending = false;
  uint8_t pendingByte = 0;
  size_t i = 0;
  while (i < fc.InputText.size()) {
    const uint8_t b = fc.InputAt(i), next = fc.InputAt(i + 1);
    size_t consumed = 1;
    if (b <= 122) {
      AppendChecked(fc, kDvbS, {b});
    } else if (!dvbw && b == 158) {
      AppendChecked(fc, kDvbS, {156});
    } else if (b == 165) {
      AppendChecked(fc, kDvbS, {151, 254});
    } else if (b == 160 || b >= 250) {
      // spacers without text
    } else {
      // Steps 5 and 6: a nukta after the letter goes before it in suchi; then the byte's own step.
      if (next == 204) AppendChecked(fc, kDvbS, {245});
      if (next == 205) AppendChecked(fc, kDvbS, {230});
      if (b == 204 || b == 205) {
        // the nukta itself, already written
      } else if (b >= 216 && b <= 218) {
        AppendChecked(fc, kDvbS, {252});
        pendingByte = b == 216 ? 140 : b == 217 ? 123 : 124;
        pending = true;
      } else if (!dvbw && b >= 220 && b <= 222) {
        AppendChecked(fc, kDvbS, {249});
        pendingByte = b == 220 ? 140 : b == 221 ? 123 : 124;
        pending = true;
      } else if (b >= 206 && b <= 208) {
        AppendChecked(fc, kDvbS, {125});
      } else if (b >= 224 && b <= 226) {
        AppendChecked(fc, kDvbS, {227, static_cast<uint8_t>(b == 224 ? 140 : b == 225 ? 123 : 124)});
      } else if (b >= 235 && b <= 237) {
        AppendChecked(fc, kDvbS, {190, static_cast<uint8_t>(b == 235 ? 140 : b == 236 ? 123 : 124)});
      } else if (b >= 239 && b <= 241) {
        AppendChecked(fc, kDvbS, {238, static_cast<uint8_t>(b == 239 ? 140 : b == 240 ? 123 : 124)});
      } else if (b == 193 && next == 214) {
        AppendChecked(fc, kDvbS, {222});
        consumed = 2;
      } else if (b == 196 && next == 214) {
        AppendChecked(fc, kDvbS, {186, 226, 125});
        consumed = 2;
      } else if (b == 246 && next == 214) {
        AppendChecked(fc, kDvbS, {168, 226, 125});
        consumed = 2;
      } else if (!dvbw && b == 245 && next == 214) {
        AppendChecked(fc, kDvbS, {162, 226, 125});
        consumed = 2;
      } else if (!dvbw && b == 174 && next == 214) {
        AppendChecked(fc, kDvbS, {224});
        consumed = 2;
      } else if (b == 132) {
        AppendChecked(fc, kDvbS, {58});
      } else {
        fc.CheckOverflow(kDvbS);
        int row = fc.FindSourceRow(b, kSuchiFirstRow, fc.SuchiSourceRows);
        if (row < 0) {
          Append(fc, {b});
        } else {
          Append(fc, {static_cast<uint8_t>(row)});
          if (pending && kReleaseSet.contains(static_cast<uint8_t>(row))) {
            Append(fc, {pendingByte});
            pending = false;
          }
        }
      }
    }
    i += consumed;
  }
  ComposeSuchiConjuncts(fc);
}

}  // namespace

void DvbToSuchi(FontConverter& fc) { DvbStyleToSuchi(fc, false); }
void DvbwToSuchi(FontConverter& fc) { DvbStyleToSuchi(fc, true); }

void SuchiToDvb(FontConverter& fc) {
  fc.OutputBuffer.clear();
  uint8_t mark = 0;
  size_t i = 0;
  while (i < fc.InputText.size()) {
    const uint8_t b = fc.InputAt(i), next = fc.InputAt(i + 1), next2 = fc.InputAt(i + 2);
    size_t consumed = 1;
    if (b <= 122) {
      AppendChecked(fc, kSucDvb, {b});
    } else if (b == 233) {
      Append(fc, {166});
    } else if (b == 151 && next == 125) {
      Append(fc, {166});
      consumed = 2;
    } else if (b == 253 && next == 125) {
      AppendChecked(fc, kSucDvb, {141, 206, 250});
      consumed = 2;
    } else if (b == 152 && next == 125) {
      AppendChecked(fc, kSucDvb, {177, 207, 250});
      consumed = 2;
    } else if (b == 162 && next == 226 && next2 == 125) {
      AppendChecked(fc, kSucDvb, {245, 214});
      consumed = 3;
    } else if (b == 168 && next == 226 && next2 == 125) {
      AppendChecked(fc, kSucDvb, {246, 214});
      consumed = 3;
    } else if (b == 186 && next == 226 && next2 == 125) {
      AppendChecked(fc, kSucDvb, {196, 214});
      consumed = 3;
    } else if (b == 253 && next == 190 && (next2 == 139 || next2 == 140)) {
      AppendChecked(fc, kSucDvb, {141, 235, 250});
      consumed = 3;
    } else if (b == 230) {
      mark = 205;
    } else if (b == 245) {
      mark = 204;
    } else if (b == 244) {
      // the mark carries no text
    } else {
      fc.CheckOverflow(kSucDvb);
      fc.ForwardLookup(b);
      if (mark) {
        Append(fc, {mark});
        mark = 0;
      }
    }
    i += consumed;
  }
  ReorderDvbMarks(fc);
}

void SuchiToDvbw(FontConverter& fc) {
  static constexpr ByteSet kSkip = ByteSet::Range(123, 126) | ByteSet::Range(138, 140) |
                                   ByteSet{155, 158, 190, 194, 221} | ByteSet::Range(229, 231) |
                                   ByteSet::Range(234, 238) | ByteSet{245, 254};
  static constexpr ByteSet kSpacer252 = ByteSet{137, 144} | ByteSet::Range(147, 151) |
                                        ByteSet{153, 157} | ByteSet::Range(198, 201) |
                                        ByteSet{204, 206, 208, 214, 215, 228, 233, 255};
  static constexpr ByteSet kSpacer250 = {142, 152, 207, 247, 253};
  static constexpr ByteSet kSpacer251 = {145, 146, 240};
  fc.OutputBuffer.clear();
  uint8_t mark = 0;
  size_t i = 0;
  while (i < fc.InputText.size()) {
    const uint8_t b = fc.InputAt(i), next = fc.InputAt(i + 1), next2 = fc.InputAt(i + 2);
    size_t consumed = 1;
    if (b <= 122) {
      AppendChecked(fc, kSucDvb, {b});
    } else if (b == 156) {
      AppendChecked(fc, kSucDvb, {187, 214});
    } else if (b == 253 && next == 125) {
      AppendChecked(fc, kSucDvb, {219, 206});
      consumed = 2;
    } else if (b == 152 && next == 125) {
      AppendChecked(fc, kSucDvb, {177, 207});
      consumed = 2;
    } else if (b == 168 && next == 226 && next2 == 125) {
      AppendChecked(fc, kSucDvb, {246, 214});
      consumed = 3;
    } else if (b == 186 && next == 226 && next2 == 125) {
      AppendChecked(fc, kSucDvb, {196, 214});
      consumed = 3;
    } else if (b == 230) {
      mark = 205;
    } else if (b == 245) {
      mark = 204;
    } else if (b == 244) {
      // The base-letter scan: the spacer that the letter before the signs takes.
      if (i > 0) {
        size_t k = i - 1;
        while (kSkip.contains(fc.InputAt(k)) && k > 0) --k;
        const uint8_t base = fc.InputAt(k);
        uint8_t spacer = kSpacer252.contains(base)   ? 252
                         : kSpacer250.contains(base) ? 250
                         : kSpacer251.contains(base) ? 251
                         : base == 212               ? 253
                         : base == 213               ? 254
                                                     : 0;
        Append(fc, {spacer});
      }
    } else {
      fc.CheckOverflow(kSucDvb);
      fc.ForwardLookup(b);
      if (mark) {
        Append(fc, {mark});
        mark = 0;
      }
    }
    i += consumed;
  }
}

void ReorderDvbMarks(FontConverter& fc) {
  static constexpr uint8_t kSigns[] = {227, 204, 205, 229, 230, 232, 233, 234, 235, 236,
                                       237, 238, 239, 240, 241, 242, 209, 212, 213};
  const ByteText& out = fc.OutputBuffer;
  ByteText& work = fc.WorkBuffer;
  work.clear();
  for (size_t i = 0; i < out.size(); ++i) {
    const uint8_t b = out.at(i);
    work.push_back(b);
    if (b == 141 || b == 177) {
      for (uint8_t x : kSigns) {
        if (out.at(i + 1) == 250 && out.at(i + 2) == x) {
          work.push_back(x);
          work.push_back(250);
          i += 2;
        }
      }
    }
  }
  fc.OutputBuffer = work;
}

// ---- winkey --------------------------------------------------------------------------------------------------

void WinkeyToSuchi30(FontConverter& fc) {
  fc.OutputBuffer.clear();
  bool pending = false, attach = false;
  size_t i = 0;
  while (i < fc.InputText.size()) {
    const uint8_t b = fc.InputAt(i), next = fc.InputAt(i + 1), next2 = fc.InputAt(i + 2);
    const uint8_t before = i >= 1 ? fc.InputAt(i - 1) : 0, before2 = i >= 2 ? fc.InputAt(i - 2) : 0;
    size_t consumed = 1;
    if (b == 128) {
      // a spacer without text
    } else if (b == 96) {
      Append(fc, {149});
      attach = true;
    } else if (b == 32 && (before == 253 || before == 142 || (before2 == 253 && kSuchiSignsA.contains(before)) ||
                           (before2 == 142 && kSuchiSigns.contains(before)))) {
      // the spacer that Suchi30ToWinkey writes after क and क्क
    } else if (b <= 122) {
      AppendChecked(fc, kS4S3, {b});
    } else if (b == 206 && next == 199 && (next2 == 223 || next2 == 237)) {
      Append(fc, {222});
      attach = true;
      consumed = 3;
    } else if (b == 226) {
      AppendChecked(fc, kApsSuc, {252});
      pending = true;
    } else {
      int row = fc.FindSourceRow(b, 0, fc.SuchiSourceRows);
      if (row >= 0 && row <= 255) {
        AppendChecked(fc, kS4S3, {static_cast<uint8_t>(row)});
        attach = true;
      } else if (row > 255) {
        fc.CheckOverflow(kAkrSuc);
        fc.OutputBuffer.append(fc.TargetRow(row));
        attach = true;
      }
      if (pending && attach) {
        AppendChecked(fc, kISfS, {140});
        pending = attach = false;
      }
      if (row < 0) AppendChecked(fc, kSISf, {b});
    }
    i += consumed;
  }
  if (fc.OutputBuffer.size() > FontConverter::kOutputLimit) Fail(kS4S3, FontConverter::MsgOutOfBound);
  ComposeSuchiConjuncts(fc);
}

void Suchi30ToWinkey(FontConverter& fc) {
  fc.OutputBuffer.clear();
  for (size_t i = 0; i < fc.InputText.size(); ++i) {
    const uint8_t b = fc.InputAt(i);
    if (b == 34) {
      Append(fc, {39});
    } else if (b <= 122) {
      AppendChecked(fc, kS3S4, {b});
    } else {
      fc.CheckOverflow(kS3S4);
      if (b == 244) {
        const uint8_t before = i >= 1 ? fc.InputAt(i - 1) : 0, before2 = i >= 2 ? fc.InputAt(i - 2) : 0;
        // A mark right after another is the same mark set twice (the closing pass run again over composed
        // text, as the Marathi setting does): one space for one letter.
        if (before != 244 && (before == 253 || before == 142 || before2 == 253 || before2 == 142)) Append(fc, {32});
      } else {
        fc.ForwardLookup(b);
      }
    }
  }
}

// ---- suchi40 -------------------------------------------------------------------------------------------------

void Suchi40ToSuchi30(FontConverter& fc) {
  fc.OutputBuffer.clear();
  size_t i = 0;
  while (i < fc.InputText.size()) {
    const uint8_t b = fc.InputAt(i), next = fc.InputAt(i + 1), next2 = fc.InputAt(i + 2);
    if (b <= 32) {
      AppendChecked(fc, kS4S3, {b});
      ++i;
      continue;
    }
    int row = fc.FindSourceRow(b, 0, fc.SuchiSourceRows);
    if (row < 0) {
      AppendChecked(fc, kSISf, {b});
      ++i;
      continue;
    }
    fc.CheckOverflow(kS4S3);
    const bool stem2 = next2 == 226 || next2 == 251;
    if (b == 169 && next == 167 && stem2) {
      Append(fc, {128});
      i += 3;
    } else if (b == 169 && next == 165) {
      Append(fc, {129});
      i += 2;
    } else if (b == 165 && next == 165 && stem2) {
      Append(fc, {130});
      i += 3;
    } else if (b == 191 && next == 182 && stem2) {
      Append(fc, {141});
      i += 3;
    } else if (b == 161 && next == 253) {
      Append(fc, {142});
      i += 2;
    } else if (b == 161 && next == 166 && stem2) {
      Append(fc, {143});
      i += 3;
    } else if (b == 149 && next == 221 && next2 == 150) {
      Append(fc, {144});
      i += 3;
    } else {
      Append(fc, {static_cast<uint8_t>(row)});
      ++i;
    }
  }
  if (fc.OutputBuffer.size() > FontConverter::kOutputLimit) Fail(kS4S3, FontConverter::MsgOutOfBound);
}

void Suchi30ToSuchi40(FontConverter& fc) {
  fc.OutputBuffer.clear();
  for (size_t i = 0; i < fc.InputText.size(); ++i) {
    const uint8_t b = fc.InputAt(i);
    if (b <= 122) {
      AppendChecked(fc, kS3S4, {b});
      continue;
    }
    fc.CheckOverflow(kS3S4);
    switch (b) {
      case 244: break;
      case 128: Append(fc, {169, 167, 251}); break;
      case 129: Append(fc, {169, 165}); break;
      case 130: Append(fc, {165, 165, 226}); break;
      case 141: Append(fc, {191, 182, 226}); break;
      case 142: Append(fc, {161, 253, 244}); break;
      case 143: Append(fc, {161, 166, 226}); break;
      case 144: Append(fc, {149, 221, 150}); break;
      default: fc.ForwardLookup(b);
    }
  }
  ReorderSuchi40Marks(fc);
}

void ReorderSuchi40Marks(FontConverter& fc) {
  static constexpr ByteSet kA = ByteSet::Range(123, 126) | ByteSet::Range(138, 140) |
                                ByteSet{155, 158, 190, 194, 221} | ByteSet::Range(236, 238) | ByteSet{245};
  static constexpr ByteSet kB = kA | ByteSet::Range(229, 231) | ByteSet{234, 235, 254};
  static constexpr ByteSet kV = {139, 190, 229, 230, 231, 234, 235, 238, 254};
  const ByteText& o = fc.OutputBuffer;
  ByteText& work = fc.WorkBuffer;
  work.clear();
  for (size_t i = 0; i < o.size(); ++i) {
    // (not inside श्ल, 191 182 226, which would then no longer read as one glyph)
    if (fc.LanguageFlag != 0 && o.at(i) == 182 && (o.at(i + 1) == 226 || o.at(i + 1) == 251) &&
        !(i > 0 && o.at(i - 1) == 191)) {
      work.push_back(156);
      ++i;
      continue;
    }
    work.push_back(o.at(i));
    if (o.at(i) == 149 && o.at(i + 1) == 229) {
      work.push_back(234);
      ++i;
    }
    if (o.at(i) != 152 && o.at(i) != 253) continue;
    if (o.at(i + 1) == 244) {
      const uint8_t x = o.at(i + 2), y = o.at(i + 3);
      if (x == 195) {
        work.push_back(244);
        work.push_back(227);
        i += 2;
        continue;
      }
      if (x == 125) {
        work.push_back(125);
        work.push_back(244);
        i += 2;
        continue;
      }
      if (x == 251 && (y == 155 || y == 138)) {
        work.push_back(244);
        work.push_back(y);
        work.push_back(251);
        i += 3;
        continue;
      }
      if (kV.contains(x)) {
        if (y == 123 || y == 139 || y == 140) {
          work.push_back(x);
          work.push_back(y);
          work.push_back(244);
          i += 3;
        } else {
          work.push_back(x);
          work.push_back(244);
          i += 2;
        }
      }
    }
    // Step 5 at the position the earlier steps left.
    if (kA.contains(o.at(i + 1))) {
      work.push_back(o.at(i + 1));
      if (kB.contains(o.at(i + 2))) {
        work.push_back(o.at(i + 2));
        work.push_back(244);
        i += 2;
      } else {
        i += 1;
      }
    }
  }
  fc.OutputBuffer = work;
}

GLYPHRECODER_ENGINE(SwadeshpremierToSuchi);
GLYPHRECODER_ENGINE(SuchiToSwadeshpremier);
GLYPHRECODER_ENGINE(SwadeshpremierdevoeToSuchi);
GLYPHRECODER_ENGINE(SuchiToSwadeshpremierdevoe);
GLYPHRECODER_ENGINE(WinkeybankToSuchi);
GLYPHRECODER_ENGINE(SuchiToWinkeybank);
GLYPHRECODER_ENGINE(DvbToSuchi);
GLYPHRECODER_ENGINE(SuchiToDvb);
GLYPHRECODER_ENGINE(DvbwToSuchi);
GLYPHRECODER_ENGINE(SuchiToDvbw);
GLYPHRECODER_ENGINE(WinkeyToSuchi30);
GLYPHRECODER_ENGINE(Suchi30ToWinkey);
GLYPHRECODER_ENGINE(Suchi40ToSuchi30);
GLYPHRECODER_ENGINE(Suchi30ToSuchi40);

}  // namespace glyphrecoder
