// The akruti font-to-hub and hub-to-font walks, and the long sequence rows of this group.
#include <algorithm>

#include "engine_frame.h"
#include "sl30_akruti_layouts.h"
#include "target_rows.h"

namespace glyphrecoder {

using namespace sl30_akruti_layouts;

size_t ApplyLongSequence(FontConverter& fc, size_t i, std::span<const LongSequenceRule> rules) {
  size_t n = 0;
  const LongSequenceRule* rule = ForEachCandidate(rules, fc.InputAt(i), [&](const LongSequenceRule& r) {
    n = 0;
    for (const ByteSet& place : r.pattern) {
      if (place.empty()) break;
      if (!place.contains(fc.InputAt(i + n))) {
        n = 0;
        return false;
      }
      ++n;
    }
    return n != 0;
  });
  if (!rule) return 0;
  if (!rule->check.empty()) fc.CheckOverflow(rule->check);
  for (uint8_t b : rule->output) {
    if (b == 0) break;
    fc.OutputBuffer.push_back(b);
  }
  return n;
}

namespace {

// One run of the font-to-hub walk: the font's parameters and the sign held for the next letter.
class AkrutiReader {
 public:
  AkrutiReader(FontConverter& fc, const AkrutiFont& font) : fc_(fc), font_(font) {}

  void Run() {
    WalkInput(fc_, [this](size_t i) { return Step(i); });
    fc_.CheckOverflow(kISfS);
    ComposeSl30Conjuncts(fc_);  // a sign still held is dropped
  }

 private:
  uint8_t At(size_t i) const { return fc_.InputAt(i); }
  // A look-ahead test: a position past the end of the text holds no byte and matches no set.
  bool In(size_t i, const ByteSet& set) const { return i < fc_.InputText.size() && set.contains(At(i)); }

  void AppendRule(std::initializer_list<uint8_t> bytes) { AppendChecked(fc_, kApsSuc, bytes); }
  void AppendOutput(const uint8_t* out, size_t max) {
    fc_.CheckOverflow(kApsSuc);
    for (size_t k = 0; k < max && out[k] != 0; ++k) fc_.OutputBuffer.push_back(out[k]);
  }

  size_t Step(size_t i) {
    const uint8_t b = At(i);
    if (b <= 32) {
      AppendChecked(fc_, kISfS, {b});
      return 1;
    }
    for (const AkrutiRule& rule : font_.rules) {
      if (size_t n = TryRule(rule, i)) return n;
    }
    return TableStep(i, b);
  }

  size_t TryRule(const AkrutiRule& rule, size_t i) {
    switch (rule.form) {
      case AkrutiForm::Sequence: {
        size_t n = 0;
        while (n < 5 && !rule.pattern[n].empty()) {
          if (!In(i + n, rule.pattern[n])) return 0;
          ++n;
        }
        AppendOutput(rule.output, 4);
        return n;
      }
      case AkrutiForm::ThreeByte:
        if (!In(i, rule.pattern[0]) || At(i + 1) != font_.join || !In(i + 2, font_.ends)) return 0;
        AppendOutput(rule.output, 4);
        return 3;
      case AkrutiForm::FourByte: {
        if (!In(i, rule.pattern[0]) || At(i + 1) != font_.join || !In(i + 3, font_.ends) ||
            i + 2 >= fc_.InputText.size()) {
          return 0;
        }
        // A sign byte without a row for this lead gives nothing, and the four bytes are consumed all the same:
        // the font has no such glyph, so the sequence is no text of its own.
        if (const AkrutiSign* sign = FindSign(At(i + 2), At(i))) {
          fc_.CheckOverflow(kApsSuc);
          for (size_t k = 0; k < 4 && rule.output[k] != 0; ++k) fc_.OutputBuffer.push_back(rule.output[k]);
          fc_.OutputBuffer.push_back(sign->sign);
        }
        return 4;
      }
      case AkrutiForm::Prefix:
        return In(i, rule.pattern[0]) ? Prefix(i) : 0;
      case AkrutiForm::KaFiveByte: {
        if (At(i) != 107 || At(i + 1) != 101 || !In(i + 4, ByteSet{226}) || i + 3 >= fc_.InputText.size()) return 0;
        // KA with two signs between the join byte and the end byte: each sign that has a row is written, the
        // anusvara last (the U and the anusvara in either order give 72 119 167).
        fc_.CheckOverflow(kApsSuc);
        fc_.OutputBuffer.push_back(72);
        bool anusvara = false;
        for (size_t k = 2; k <= 3; ++k) {
          if (const AkrutiSign* sign = FindSign(At(i + k), 107)) {
            if (sign->sign == 167) {
              anusvara = true;
            } else {
              fc_.OutputBuffer.push_back(sign->sign);
            }
          }
        }
        if (anusvara) fc_.OutputBuffer.push_back(167);
        return 5;
      }
      case AkrutiForm::ReplaceLast:
        if (At(i) != 62) return 0;
        if (!fc_.OutputBuffer.empty()) fc_.OutputBuffer.set(fc_.OutputBuffer.size() - 1, 90);
        return 1;
      case AkrutiForm::AaOrI:
        if (At(i) != 246) return 0;
        // no check of its own: one byte after the check of the previous append
        if (At(i + 1) == 202 && i + 1 < fc_.InputText.size()) {
          fc_.OutputBuffer.push_back(110);
          return 2;
        }
        fc_.OutputBuffer.push_back(109);
        return 1;
    }
    return 0;
  }

  const AkrutiSign* FindSign(uint8_t value, uint8_t lead) const {
    for (const AkrutiSign& s : font_.signs) {
      if (s.values.contains(value) && (s.leads.empty() || s.leads.contains(lead))) return &s;
    }
    return nullptr;
  }

  size_t Prefix(size_t i) {
    for (const AkrutiPrefix& p : font_.prefixes) {
      if (!In(i + 1, p.second)) continue;
      size_t n = 2;
      if (!p.third.empty()) {
        if (!In(i + 2, p.third)) continue;
        n = 3;
      }
      for (uint8_t r = 0; r < p.repeats && At(i + n) == At(i + 1) && i + n < fc_.InputText.size(); ++r) ++n;
      AppendOutput(p.output, 2);
      if (p.held != 0) held_ = p.held;
      return n;
    }
    if (font_.prefixFallback == 0) return 0;
    fc_.OutputBuffer.push_back(font_.prefixFallback);  // no check of its own (the byte after the last check)
    return 1;
  }

  size_t TableStep(size_t i, uint8_t b) {
    bool appended = false, anchor = false;
    size_t consumed = 1;
    const int k = fc_.FindSourceRow(b, 0, fc_.SourceRows);
    if (k >= 0) {
      appended = true;
      fc_.CheckOverflow(kISfS);
      if (font_.targetRows.contains(b)) {
        fc_.OutputBuffer.append(fc_.TargetRow(k));
        anchor = true;
      } else if (fc_.IsLeadByte(b) && In(i + 1, font_.followers) && !(font_.followerNot62 && At(i + 2) == 62)) {
        fc_.OutputBuffer.append(fc_.TargetRow(k));
        anchor = true;
        consumed = 2;
        if (font_.doubledJoinGivesAa && At(i + 2) == 231 && At(i + 3) == 231 && i + 3 < fc_.InputText.size()) {
          fc_.OutputBuffer.push_back(109);
          consumed = 3;
        }
      } else if (k >= 256 && font_.highRowsFromTarget) {
        fc_.OutputBuffer.append(fc_.TargetRow(k));
      } else {
        const uint8_t index = static_cast<uint8_t>(k & 255);
        if (index != 0) fc_.OutputBuffer.push_back(index);
        anchor = font_.rowIndexAnchors && index != 148 && index != 183 && index != 226;
      }
    }
    if (held_ != 0 && anchor) {
      AppendChecked(fc_, kISfS, {held_});
      held_ = 0;
    }
    if (!appended) AppendChecked(fc_, kISfS, {b});
    return consumed;
  }

  FontConverter& fc_;
  const AkrutiFont& font_;
  uint8_t held_ = 0;
};

}  // namespace

void AkrutiToSl30Walk(FontConverter& fc, const AkrutiFont& font) { AkrutiReader(fc, font).Run(); }

namespace {

// Akshar's half-form rule: a hub letter before a rakar sign whose half form the font keeps in a TargetTokens row
// of 256 or more is written as that row's font byte and 201; without one the letter goes alone, as the font
// writes it (its own row: the hub byte itself is no glyph of the font).
// Only a row whose text is the letter with that rakar is its half form: a row of the letter alone (a byte of the
// reader's target-row set, ह 189) would write the letter and 201 and lose the rakar.
size_t HalfForm(FontConverter& fc, uint8_t b, uint8_t rakar) {
  int row = -1;
  for (int r = 256; r <= std::min(fc.TargetRows, kTableRows - 1); ++r) {
    const std::string_view t = fc.TargetRow(r);
    if (t.size() >= 2 && static_cast<uint8_t>(t[0]) == b && static_cast<uint8_t>(t[1]) == rakar) {
      row = r;
      break;
    }
  }
  if (row < 0) {
    ForwardLookupChecked(fc, kSISf, b);
    return 1;
  }
  fc.CheckOverflow(kSISf);
  const std::string_view s = fc.SourceRow(row);
  if (!s.empty()) fc.OutputBuffer.push_back(static_cast<uint8_t>(s[0]));
  Append(fc, {201});
  return 2;
}

}  // namespace

// When the text written so far ends with the stem and the end glyph (a hooked letter) and the hub byte at `next`
// (after the trail marks) is written as one of the signs that go inside, the sign goes before the end glyph;
// returns the hub bytes it consumed.
static size_t SignInside(FontConverter& fc, SignsInside inside, size_t next) {
  const size_t n = fc.OutputBuffer.size();
  if (inside.endByte == 0 || n < 2 || fc.OutputBuffer.back() != inside.endByte ||
      fc.OutputBuffer.at(n - 2) != inside.stem) {
    return 0;
  }
  size_t at = next;
  while (at < fc.InputText.size() && (fc.InputAt(at) == 36 || fc.InputAt(at) == 62)) ++at;
  if (at >= fc.InputText.size()) return 0;
  fc.OutputBuffer.resize_down(fc.OutputBuffer.size() - 1);
  const size_t before = fc.OutputBuffer.size();
  ForwardLookupChecked(fc, kSISf, fc.InputAt(at));
  const bool one = fc.OutputBuffer.size() == before + 1;
  if (one && std::find(inside.signs.begin(), inside.signs.end(), fc.OutputBuffer.back()) != inside.signs.end()) {
    fc.OutputBuffer.push_back(inside.endByte);
    return at + 1 - next;
  }
  fc.OutputBuffer.resize_down(before);
  fc.OutputBuffer.push_back(inside.endByte);
  return 0;
}

void Sl30ToAkrutiWalk(FontConverter& fc, std::span<const AkrutiPair> pairs, bool halfForms, SignsInside inside) {
  fc.OutputBuffer.clear();
  for (size_t i = 0; i < fc.InputText.size();) {
    if (size_t next = fc.CopyEngMarkRun(i); next != i) {
      i = next;
      continue;
    }
    const uint8_t b = fc.InputAt(i);
    if (b <= 32) {
      AppendChecked(fc, kSIsf, {b});
      ++i;
      continue;
    }
    if (b == 36 || b == 62) {  // the hub's trail marks: the font's own glyphs give the letters their width
      ++i;
      continue;
    }
    size_t consumed = 0;
    const uint8_t b1 = fc.InputAt(i + 1);
    for (const AkrutiPair& p : pairs) {
      if (p.first != b || p.second != b1 || i + 1 >= fc.InputText.size()) continue;
      if (p.withSign != 0) {
        // The sign third takes three bytes. Fourth, it takes four only when the byte between is a trail mark
        // (nothing of the text): any other byte there would be lost with it.
        const uint8_t b2 = fc.InputAt(i + 2), b3 = fc.InputAt(i + 3);
        if (b2 == p.withSign && i + 2 < fc.InputText.size()) {
          consumed = 3;
        } else if (b3 == p.withSign && (b2 == 36 || b2 == 62) && i + 3 < fc.InputText.size()) {
          consumed = 4;
        } else {
          continue;
        }
      } else {
        consumed = 2;
      }
      fc.CheckOverflow(kSISf);
      for (uint8_t o : p.output) {
        if (o == 0) break;
        fc.OutputBuffer.push_back(o);
      }
      break;
    }
    if (consumed == 0 && halfForms && (b1 == 171 || b1 == 172) && i + 1 < fc.InputText.size()) {
      consumed = HalfForm(fc, b, b1);
    }
    if (consumed == 0) {
      ForwardLookupChecked(fc, kSISf, b);
      consumed = 1;
    }
    i += consumed;
    i += SignInside(fc, inside, i);
  }
  fc.CheckOverflow(kSISf);
}

}  // namespace glyphrecoder
