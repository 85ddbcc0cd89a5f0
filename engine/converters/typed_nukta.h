// The nukta as typists of many faces type it: after its letter, or after the vowel sign that follows the letter
// (कु़ typed as क, ु and the nukta). sl30 writes it before its letter.
#pragma once

#include "font_converter.h"

namespace glyphrecoder {

// Called by a reader at the font's nukta glyph, before it writes anything for it: when the sl30 text in
// OutputBuffer ends with a letter, or with a letter and one vowel sign (the trail marks 36 and 62 after them
// aside), and that letter has no nukta before it yet, writes the nukta (182) in front of the letter and returns
// true (the glyph is taken). Otherwise returns false, and the reader reads the glyph as it stands.
bool PlaceTypedNukta(FontConverter& fc);

}  // namespace glyphrecoder
