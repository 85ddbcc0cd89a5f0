// The form skin: the background picture of a form by the wizard page on show, and the four pictures of every
// image button of a form, from the install folder's images/ and Butt/ (names found without regard to case).
#pragma once

#include <QPixmap>
#include <QWidget>

#include <filesystem>
#include <string>

namespace karvelo::ui {

// A picture of the install folder; throws std::runtime_error naming the file when it cannot be loaded.
QPixmap loadPicture(const std::filesystem::path& relative);

// "bl", "br", "gr" or "" for the registry value CurrentForm (1 or 4, 2, 3, anything else).
std::string wallpaperCode();

// The picture of the form's image control imgMain: images/submn<code>.gif. Throws when the picture or the
// control is missing.
void ChangeWallPaper(QWidget* form);
// Each control whose name begins with "swf" gets <rest>1.gif up and pressed, <rest>2.gif hot and <rest>3.gif
// disabled from Butt/. Stops at the first failure, without a word.
void AddMoviesToswfButts(QWidget* form);

}  // namespace karvelo::ui
