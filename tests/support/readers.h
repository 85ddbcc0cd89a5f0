// Readers the tests share to look at what a conversion wrote: every row of a table through the table layer, and
// the text of each paragraph of a Word document's part.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tables.h"

namespace karvelo::testsupport {

std::vector<std::vector<tables::Value>> readTable(const std::string& database, const std::string& connect,
                                                  const std::string& table);
std::vector<std::string> paragraphs(const std::filesystem::path& docx,
                                    const std::string& part = "word/document.xml");

}  // namespace karvelo::testsupport
