// FamilyConverter: a converter of the class that a row of the family table names, whose three operations run the
// steps of that class.
#pragma once

#include <memory>
#include <string_view>

#include "family_table.h"
#include "font_converter.h"

namespace glyphrecoder {

class FamilyConverter final : public FontConverter {
 public:
  FamilyConverter(const FamilyRow& row, std::string_view text, const DataFolder& folder);

  void ToOtherHub(int unused) override;
  void ToHub() override;
  void FromHub() override;

  const FamilyRow& Row() const { return *row_; }

  // Makes this converter what a new one of the row's class would be (see FontConverter::Start).
  void Restart(const FamilyRow& row, std::string_view text, const DataFolder& folder);

 private:
  void Run(OperationId id);
  const FamilyRow* row_;
};

// Hands a converter back to its thread's store, where the next call takes it up with its storage.
struct ReturnConverter {
  void operator()(FontConverter* converter) const;
};
using ConverterPtr = std::unique_ptr<FontConverter, ReturnConverter>;

// Makes a converter of the class of a FamilyId, constructed with the text. Fails without a box for an id without
// a class and for a class whose engines are not built.
ConverterPtr CreateConverter(int familyId, std::string_view text, const DataFolder& folder);

}  // namespace glyphrecoder
