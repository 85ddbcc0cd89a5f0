// ComposeSuchiConjuncts over a text in a buffer of the caller's, for a pass that has its suchi text at hand and
// hands it on without a copy into OutputBuffer first.
#pragma once

#include <cstddef>
#include <cstdint>

namespace glyphrecoder {

// The bytes the composing reads past the end of its text, which must be zeros.
inline constexpr size_t kComposeSuchiPad = 16;

// The room ComposeSuchiText writes into for a text of n bytes: the text may grow fourfold, and a run is copied 16
// bytes at a time.
inline constexpr size_t ComposeSuchiRoom(size_t n) { return 4 * n + 16; }

// Composes the n bytes at `in` (followed by kComposeSuchiPad zero bytes) into `out`, which has room for
// ComposeSuchiRoom(n) bytes, and gives the length written. `marathiLa`: the Marathi shape of la (the converter's
// language flag). The overflow check of the pass is the caller's.
size_t ComposeSuchiText(const uint8_t* in, size_t n, uint8_t* out, bool marathiLa);

}  // namespace glyphrecoder
