// ComposeSl30Text: the closing pass of the sl30 texts (ComposeSl30Conjuncts) on a text that a font reader wrote in
// room of its own, so that the pass reads it there instead of a copy of OutputBuffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "font_converter.h"

namespace glyphrecoder {

// The zero bytes that ComposeSl30Text reads past the end of its text.
inline constexpr size_t kTextPadding = 16;

// Composes the `size` bytes at `text` (followed by kTextPadding zero bytes that the pass reads) into OutputBuffer, as
// ComposeSl30Conjuncts does with the text in OutputBuffer: a text longer than FontConverter::kOutputLimit fails
// the same check. The text must not lie in OutputBuffer, which the pass writes into directly.
void ComposeSl30Text(FontConverter& fc, const uint8_t* text, size_t size);

}  // namespace glyphrecoder
