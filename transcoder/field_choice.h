// The field choice and the table and worksheet choice of the format converter.
#pragma once

#include <string>
#include <vector>

#include "documenttranscoder.h"

namespace karvelo::tableroad {

// Fills "Select Fields" with the fields of a table and shows it (or, with *AllFields true, only clears the
// choice). The result is always empty.
ConvertResult SelFields(CFormatConv& conv, const std::string& strFileName, const std::string& strTblName,
                        const std::string& ConnectStr, bool* AllFields);

// The field choice without the dialog: see DatabaseRoad::TakeFields.
FieldChoice TakeFields(CFormatConv& conv, const std::vector<std::string>& names);

}  // namespace karvelo::tableroad
