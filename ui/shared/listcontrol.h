// The combo and list boxes that the catalogs fill, as the catalogs reach them: by the members ListCount,
// RemoveItem, AddItem, ItemData and Clear. A form hands its QComboBox or QListWidget over through one of the
// adapters; tests hand over a list of their own. Item texts are 8-bit (Windows-1252) text, as the catalogs
// read them from their files and databases.
#pragma once

#include <QComboBox>
#include <QListWidget>

#include <cstdint>
#include <string>

namespace karvelo::ui {

class ListControl {
 public:
  virtual ~ListControl() = default;
  virtual int ListCount() const = 0;
  virtual void RemoveItem(int index) = 0;
  virtual void AddItem(const std::string& text) = 0;
  virtual void setItemData(int index, int32_t data) = 0;
  virtual void Clear() = 0;
};

// A combo box; an item's data is its Qt::UserRole value.
class ComboBoxControl : public ListControl {
 public:
  explicit ComboBoxControl(QComboBox* combo) : combo_(combo) {}
  int ListCount() const override;
  void RemoveItem(int index) override;
  void AddItem(const std::string& text) override;
  void setItemData(int index, int32_t data) override;
  void Clear() override;

 private:
  QComboBox* combo_;
};

// A list box; an item's data is its Qt::UserRole value.
class ListWidgetControl : public ListControl {
 public:
  explicit ListWidgetControl(QListWidget* list) : list_(list) {}
  int ListCount() const override;
  void RemoveItem(int index) override;
  void AddItem(const std::string& text) override;
  void setItemData(int index, int32_t data) override;
  void Clear() override;

 private:
  QListWidget* list_;
};

}  // namespace karvelo::ui
