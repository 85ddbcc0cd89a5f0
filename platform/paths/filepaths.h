// Splitting file paths: the few rules that every component's path routines share.
//
// Paths are POSIX paths at run time, but the rules were written for "\" and drive letters, and names typed or
// stored in that form still arrive; so both "\" and "/" separate components here. Every function is pure: no
// file system, no current directory.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace karvelo::paths {

constexpr bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The number of characters of the path's folder part, separator included: up to the last separator. A path
// whose only separator is its last character counts that separator out (the root alone counts it in).
size_t folderLength(std::string_view path);

// The name part of a path: what follows its folder part; empty for a path that ends with a separator.
std::string fileName(std::string_view path);

// The extension of a name: the text after the last "." of its last component ("" when that has none).
std::string extension(std::string_view name);

// The name without its blanks at either end and without its extension. Only a dot of the last component starts
// an extension: a dot in a folder's name is part of that name.
std::string stripExtension(std::string_view name);

}  // namespace karvelo::paths
