// The database road of the format converter: a table of any store the table layer reaches is written, record
// by record, into a new output table with the input's layout, every marked text and memo field converted from
// the input's font code to the output's, every other field copied.
#pragma once

#include <memory>
#include <string>

#include "documenttranscoder.h"
#include "tables.h"

namespace karvelo::tableroad {

// Appends the source's memo value to the target in chunks of 32768.
void CopyLongValue(const tables::Recordset& source, int sourceField, tables::Recordset& target, int targetField);
// Appends the source's memo value to the target converted from one font code to the other, as one text.
void ConvertLongValue(const tables::Recordset& source, int sourceField, tables::Recordset& target, int targetField,
                      int32_t inputCode, int32_t outputCode, ClsNewModara& front);

// The whole road: FileIp's table into FileOp's. "NoRecord", true, false or empty, as the format converter
// returns it.
ConvertResult ConvertDatabase(CFormatConv& conv);

// The table layer's part of the format converter (the database road and the table, worksheet and field
// dialogs), which every TranscoderModule starts with.
std::shared_ptr<DatabaseRoad> makeTableRoad();

}  // namespace karvelo::tableroad
