// FamilyConverter: a converter of the class that a row of the family table names, whose three operations run the
// steps of that class.
#pragma once

#include <memory>
#include <string_view>

#include "engine_registry.h"
#include "family_table.h"
#include "font_converter.h"
#include "pair_table.h"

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

  // The row's two engines and the pairs its loads name, as the converter's maker found them: the steps of one
  // call run these.
  struct Bound {
    Engine toHub = nullptr;
    Engine fromHub = nullptr;
    const PairRow* toHubPair = nullptr;
    const PairRow* fromHubPair = nullptr;
  };
  void Bind(const Bound& bound) { bound_ = bound; }

 private:
  void Run(OperationId id);
  const FamilyRow* row_;
  Bound bound_;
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
