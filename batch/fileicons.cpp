/*
 * Asks Qt for a file's icon and type description, and builds the key under which files of one kind
 * can share them.
 */
#include "fileicons.h"

#include <QFileIconProvider>
#include <QFileInfo>
#include <QMimeDatabase>

#include <algorithm>
#include <array>
#include <cctype>

namespace karvelo::batch {

namespace {

std::string upper(std::string_view text) {
  std::string s(text);
  // Going through unsigned char matters: toupper is undefined for negative char values, which
  // non-ASCII bytes can be.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}

}  // namespace

// "a.txt" and "b.TXT" share the key "TXT", while "/x/app.exe" gets its own, "/X/APP.EXE".
std::string IconKey(std::string_view path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  const std::string extension = upper(path.substr(dot + 1));
  constexpr std::array<std::string_view, 4> kOwnIcons = {"ICO", "EXE", "DLL", "OCX"};
  if (std::find(kOwnIcons.begin(), kOwnIcons.end(), extension) != kOwnIcons.end()) return upper(path);
  return extension;
}

QIcon GetFileIcon(const std::string& path, int size) {
  static const QFileIconProvider provider;
  const QIcon icon = provider.icon(QFileInfo(QString::fromStdString(path)));
  if (icon.isNull()) return {};
  const int pixels = size == 2 ? 32 : 16;
  return QIcon(icon.pixmap(pixels, pixels));
}

QString GetFileTypeName(const std::string& path) {
  static const QMimeDatabase mime;
  return mime.mimeTypeForFile(QString::fromStdString(path)).comment();
}

}  // namespace karvelo::batch
