// Unicode text files and the engine's ISCII, through the product's one ISCII <-> Unicode mapping.
#include "iscii.h"
#include "transcoder_internal.h"

namespace karvelo::detail {

std::string isciiFromUtf8(std::string_view utf8) { return iscii::fromUtf8(utf8); }

std::string utf8FromIscii(std::string_view bytes) { return iscii::toUtf8(bytes); }

}  // namespace karvelo::detail
