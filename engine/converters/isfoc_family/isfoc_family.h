// What the engines of isfoc (and isfocdvmar, which runs them with its own tables), dvw, isfocsd and macamruta share
// beyond the sl30-group rules: the nukta ligatures and the closing passes of their sl30-to-font engines.
#pragma once

#include <cstdint>

#include "byte_set.h"
#include "font_converter.h"

namespace glyphrecoder {

// A nukta written before its letter (sl30 181 or 182) joins some letters in one glyph. Appends that glyph for the
// letter and returns 1, or appends nothing and returns 0. The overflow check comes first, on every call.
int AppendRephLigature(FontConverter& fc, uint8_t letter);

// The end of Sl30ToIsfoc and Sl30ToDvw: after a glyph that takes the spacer 242, a sign behind the spacer moves in
// front of it, so the sign sits on its letter. The text keeps its length.
void ReorderIsfocMarks(FontConverter& fc);
inline void ReorderDvwMarks(FontConverter& fc) { ReorderIsfocMarks(fc); }

// The end of Sl30ToIsfocsd: every glyph of isfocsd that has a tail takes it after the signs that follow it.
void AppendIsfocsdTails(FontConverter& fc);

}  // namespace glyphrecoder
