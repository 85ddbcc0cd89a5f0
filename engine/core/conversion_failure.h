// How a conversion fails.
//
// A failure ends the conversion: the step that meets it throws ConversionFailure, every converter made so far is
// freed on the way out, and the entry returns -1 with "" in TargetText. Failures the user is told about (the
// "Error@..." boxes) go through the process-wide failure hook first; the entry's own refusals (a code it cannot
// route, a converter that is not built) are only recorded for GlyphRecoderLastFailure.
#pragma once

#include <string>
#include <string_view>

namespace glyphrecoder {

struct ConversionFailure {
  std::string title;
  std::string text;
};

// The title of the failures that the entry records without a box.
inline constexpr std::string_view kEntryTitle = "GlyphRecoder";

// Shows the failure box (through the failure hook) and ends the conversion.
[[noreturn]] void Fail(std::string_view title, std::string_view text);

// Ends the conversion without a box; the title and text are kept for GlyphRecoderLastFailure.
[[noreturn]] void FailQuietly(std::string_view text);

// A console report (the text only, through the failure hook) that ends the conversion.
[[noreturn]] void FailOnConsole(std::string_view title, std::string_view text);

}  // namespace glyphrecoder
