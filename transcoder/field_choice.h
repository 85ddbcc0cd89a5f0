// The field choice and the table and worksheet choice of the format converter.
#pragma once

#include <string>

#include "documenttranscoder.h"

namespace karvelo::tableroad {

// Fills "Select Fields" with the fields of a table and shows it (or, with *AllFields true, only clears the
// choice). The result is always empty.
ConvertResult SelFields(CFormatConv& conv, const std::string& strFileName, const std::string& strTblName,
                        const std::string& ConnectStr, bool* AllFields);

}  // namespace karvelo::tableroad
