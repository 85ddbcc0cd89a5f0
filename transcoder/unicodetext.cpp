// Unicode text files and the engine's ISCII, through the ISCII <-> Unicode mapping of the office converters.
#include <QStringDecoder>

#include <stdexcept>

#include "officefonts.h"
#include "transcoder_internal.h"

namespace karvelo::detail {

std::string isciiFromUtf8(std::string_view utf8) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder(QByteArrayView(utf8.data(), static_cast<qsizetype>(utf8.size())));
  if (decoder.hasError()) throw std::invalid_argument("the text is not valid UTF-8");
  return office::UnicodeToIscii(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<size_t>(text.size())));
}

std::string utf8FromIscii(std::string_view iscii) {
  const std::u16string text = office::IsciiToUnicode(iscii);
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

}  // namespace karvelo::detail
