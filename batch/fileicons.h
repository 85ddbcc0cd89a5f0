// mGetFileIcon: a file's icon and type name as the desktop gives them (the icon theme through
// QFileIconProvider, the type's description through the shared MIME database).
#pragma once

#include <QIcon>
#include <QString>

#include <string>
#include <string_view>

namespace karvelo::batch {

// The key under which the list keeps a file's images and type name: the extension in upper case; for files
// that carry icons of their own (ICO, EXE, DLL, OCX) the whole path in upper case; "" without any ".".
std::string IconKey(std::string_view path);

// The file's icon, large (size 2: 32 pixels) or small (16 pixels); a null icon when the desktop gives none.
QIcon GetFileIcon(const std::string& path, int size);
// The desktop's name of the file's type ("Plain text document"); "" when it has none.
QString GetFileTypeName(const std::string& path);

}  // namespace karvelo::batch
