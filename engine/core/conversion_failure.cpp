/*
 * Each way to fail ends in a throw of ConversionFailure, and two of them report through karvelo
 * first, since nothing after the throw runs.
 */
#include "conversion_failure.h"

#include "failure.h"

namespace glyphrecoder {

void Fail(std::string_view title, std::string_view text) {
  karvelo::reportFailure(title, text);
  // The exception owns copies of both strings, because unwinding may free the storage the views
  // point to.
  throw ConversionFailure{std::string(title), std::string(text)};
}

void FailQuietly(std::string_view text) { throw ConversionFailure{std::string(kEntryTitle), std::string(text)}; }

void FailOnConsole(std::string_view title, std::string_view text) {
  karvelo::reportConsole(text);
  throw ConversionFailure{std::string(title), std::string(text)};
}

}  // namespace glyphrecoder
