// The form skin: the background picture of a form by the wizard page on show, and the four pictures of every
// image button of a form, from the install folder's images/ and Butt/ (names found without regard to case); and
// the two controls that carry them, made the one way every form of the system makes them.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QWidget>

#include <filesystem>
#include <string>

namespace karvelo::ui {

class QuenButton;

// An image button (QuenButton, 480 twips square) at a place given in twips. Its face is drawn transparent, so
// the mask colour around the round picture lets the form's background through.
QuenButton* imageButton(QWidget* form, const char* name, int left, int top);
// The form's background: the image control imgMain at the form's top left, its picture scaled to the size given
// in twips and kept below every other control.
QLabel* formBackground(QWidget* form, int width, int height);

// A picture of the install folder; throws std::runtime_error naming the file when it cannot be loaded.
QPixmap loadPicture(const std::filesystem::path& relative);

// "bl", "br", "gr" or "" for the registry value CurrentForm (1 or 4, 2, 3, anything else).
std::string wallpaperCode();

// The picture of the form's image control imgMain: images/submn<code>.gif. Throws when the picture or the
// control is missing.
void ChangeWallPaper(QWidget* form);
// The four pictures of an image button from Butt/: <base>1.gif up and pressed, <base>2.gif hot, <base>3.gif
// disabled. Throws at the first picture that cannot be loaded; the pictures set before it stay.
void setButtonPictures(QuenButton* button, const std::string& base);
// Each control whose name begins with "swf" gets <rest>1.gif up and pressed, <rest>2.gif hot and <rest>3.gif
// disabled from Butt/. Stops at the first failure, without a word.
void AddMoviesToswfButts(QWidget* form);

}  // namespace karvelo::ui
