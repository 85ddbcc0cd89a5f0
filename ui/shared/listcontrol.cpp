/*
 * Puts Qt's combo and list boxes behind one interface, decoding item texts from Windows-1252 and
 * checking an index before Qt gets it, so a bad one throws instead of being passed over.
 */
#include "listcontrol.h"

#include <stdexcept>

#include "cp1252.h"

namespace karvelo::ui {
namespace {

QString shown(const std::string& bytes) { return QString::fromStdString(cp1252::toUtf8(bytes)); }

// Valid indexes run from 0 to count - 1: with three items 3 throws, and an empty list accepts
// none.
void checkIndex(int index, int count) {
  if (index < 0 || index >= count) throw std::out_of_range("invalid list index " + std::to_string(index));
}

}  // namespace

int ComboBoxControl::ListCount() const { return combo_->count(); }
void ComboBoxControl::RemoveItem(int index) {
  checkIndex(index, combo_->count());
  combo_->removeItem(index);
}
void ComboBoxControl::AddItem(const std::string& text) { combo_->addItem(shown(text)); }
void ComboBoxControl::setItemData(int index, int32_t data) {
  checkIndex(index, combo_->count());
  combo_->setItemData(index, data);
}
void ComboBoxControl::Clear() { combo_->clear(); }

int ListWidgetControl::ListCount() const { return list_->count(); }
void ListWidgetControl::RemoveItem(int index) {
  checkIndex(index, list_->count());
  // takeItem only detaches the item and hands over its ownership, so it must be deleted here.
  delete list_->takeItem(index);
}
void ListWidgetControl::AddItem(const std::string& text) { list_->addItem(shown(text)); }
void ListWidgetControl::setItemData(int index, int32_t data) {
  checkIndex(index, list_->count());
  // item() gives null outside the range, hence the check first.
  list_->item(index)->setData(Qt::UserRole, data);
}
void ListWidgetControl::Clear() { list_->clear(); }

}  // namespace karvelo::ui
