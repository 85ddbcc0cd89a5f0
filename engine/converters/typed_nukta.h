// The nukta as typists of many faces type it: after its letter, or after the vowel sign that follows the letter
// (कु़ typed as क, ु and the nukta). sl30 writes it before its letter.
#pragma once

#include "font_converter.h"

namespace glyphrecoder {

// Moves every nukta (sl30 181, 182) of the sl30 text in OutputBuffer that stands right after a letter, or after a
// letter and one vowel sign (the trail marks 36 and 62 between them aside), in front of that letter. English runs
// (((...))) are left as they stand. A reader that writes its glyphs in the font's order runs it before the
// composing pass.
void MoveTypedNuktaBeforeLetter(FontConverter& fc);

}  // namespace glyphrecoder
