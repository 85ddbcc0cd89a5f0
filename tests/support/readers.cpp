/*
 * Reads conversion results back into plain vectors, rows through the table layer and paragraph
 * text through XPath, so tests can compare them directly.
 */
#include "readers.h"

#include "ooxml.h"

namespace karvelo::testsupport {

std::vector<std::vector<tables::Value>> readTable(const std::string& database, const std::string& connect,
                                                  const std::string& table) {
  // The third argument asks for read-only access, so looking at a result does not change it.
  tables::Database d = tables::Workspace::OpenDatabase(database, false, true, connect);
  tables::Recordset rs = d.OpenRecordset(table);
  std::vector<std::vector<tables::Value>> rows;
  for (; !rs.Eof(); rs.MoveNext()) {
    std::vector<tables::Value> row;
    for (int i = 0; i < rs.FieldCount(); ++i) row.push_back(rs.FieldValue(i));
    rows.push_back(row);
  }
  return rows;
}

std::vector<std::string> paragraphs(const std::filesystem::path& docx, const std::string& part) {
  pugi::xml_document doc = ooxml::Package::open(docx).readXml(part);
  std::vector<std::string> out;
  // An empty paragraph still adds an empty string, which keeps indexes in step with the document.
  for (pugi::xpath_node p : doc.select_nodes("//w:p")) {
    std::string text;
    for (pugi::xpath_node t : p.node().select_nodes(".//w:t")) text += t.node().text().get();
    out.push_back(text);
  }
  return out;
}

}  // namespace karvelo::testsupport
