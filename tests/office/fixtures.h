// Small Word documents and workbooks built by the tests: zip archives of hand-written parts, in the shapes
// Word and Excel write (fonts in w:rFonts ascii/hAnsi/cs, text split across runs with proofing marks between
// them, a table, a hyperlink, a field, a bookmark, an image, a header, a footer and a footnote; shared and inline
// strings, styles with fonts, data that does not start at A1).
#pragma once

#include <zip.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace karvelo::test {

using Parts = std::vector<std::pair<std::string, std::string>>;

// Builds .docx and .xlsx files wholly in memory, as byte strings that a test can hand on directly
// or put on disk with the file helpers. Callers write the inner markup, with small helpers for
// runs and paragraphs; the two package builders wrap it in the fixed parts, content types and
// relationships, then pass a list of name and content pairs to the zip step, which returns the
// archive. Nothing is shared between calls except the namespace constants. Part names,
// relationship ids and style positions are repeated across several strings, so a change to one has
// to be made in each place that refers to it.
inline std::string makeZip(const Parts& parts) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(nullptr, 0, 0, &error);
  // The archive takes over one reference to the source and drops it in zip_close. This extra
  // reference keeps the buffer alive so that the finished bytes can be read back afterwards.
  zip_source_keep(source);
  zip_t* zip = zip_open_from_source(source, ZIP_TRUNCATE, &error);
  for (const auto& [name, content] : parts) {
    // The last argument, 0, leaves the memory with the caller: libzip neither copies nor frees it,
    // and reads it only in zip_close. The strings in parts must therefore stay alive and unchanged
    // until then, which is why the loop binds references and not copies.
    zip_source_t* data = zip_source_buffer(zip, content.data(), content.size(), 0);
    // On success the archive owns data, so it is not freed here. Names must differ within one
    // package, because without ZIP_FL_OVERWRITE libzip refuses a second entry of the same name.
    zip_file_add(zip, name.c_str(), data, ZIP_FL_ENC_UTF_8);
  }
  // The entries are written into the source only here, so reading it back has to come after this
  // call.
  zip_close(zip);
  zip_source_open(source);
  std::string bytes;
  char buffer[4096];
  zip_int64_t got;
  while ((got = zip_source_read(source, buffer, sizeof buffer)) > 0) bytes.append(buffer, size_t(got));
  zip_source_close(source);
  // Gives up the reference taken by zip_source_keep. The buffer may go with it, so the bytes are
  // copied out first.
  zip_source_free(source);
  zip_error_fini(&error);
  return bytes;
}

// Replaces an existing file; the directory must already exist. Binary mode keeps line-end bytes
// inside an archive from being translated on Windows.
inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
  // The stream is a temporary, destroyed at the end of this statement, so the file is flushed and
  // closed before the function returns and can be opened at once.
  std::ofstream(file, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, the same result as an empty file.
inline std::string readFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// XML text: & < > escaped.
inline std::string esc(const std::string& utf8) {
  std::string out;
  // One pass over the input, so the & of an entity just written is not escaped again: "a<b&c"
  // becomes "a&lt;b&amp;c". Bytes of multi-byte UTF-8 characters are all 0x80 or above and pass
  // through unchanged. Quotes are left alone, which suits element text but not attribute values.
  for (char c : utf8) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

constexpr const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
constexpr const char* kR = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
// Ends in a slash because the relationship type is made by appending a word such as "styles"; kR,
// without the slash, is the namespace bound to the prefix r.
constexpr const char* kRel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";

// A run in the shape Word writes: rFonts with ascii, hAnsi and cs.
inline std::string wordRun(const std::string& font, const std::string& text, const std::string& extra = "") {
  // Only text is escaped. The font goes into the attributes as given, and extra must be ready-made
  // run properties, placed after rFonts. xml:space="preserve" keeps blanks at the ends of a run,
  // which matter when a sentence is split across runs.
  return "<w:r><w:rPr><w:rFonts w:ascii=\"" + font + "\" w:hAnsi=\"" + font + "\" w:cs=\"" + font + "\"/>" + extra +
         "</w:rPr><w:t xml:space=\"preserve\">" + esc(text) + "</w:t></w:r>";
}
inline std::string para(const std::string& runs) { return "<w:p>" + runs + "</w:p>"; }

// All four arguments are inserted as markup, without escaping. The body can use rId5 for the
// image, rId6 for the hyperlink and footnote id 1. Only the prefixes w and r are declared, so
// drawing markup has to declare its own.
inline std::string docxPackage(const std::string& body, const std::string& header = "", const std::string& footer = "",
                               const std::string& footnote = "") {
  const std::string ns = std::string("xmlns:w=\"") + kW + "\" xmlns:r=\"" + kR + "\"";
  // An Override wins over the Default for its extension; without one, a part under /word would
  // count as plain application/xml. The .rels parts and the image rely on their Defaults.
  std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Default Extension=\"png\" ContentType=\"image/png\"/>"
      "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
      "<Override PartName=\"/word/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
      "<Override PartName=\"/word/header1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml\"/>"
      "<Override PartName=\"/word/footer1.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footer+xml\"/>"
      "<Override PartName=\"/word/footnotes.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.wordprocessingml.footnotes+xml\"/>"
      "</Types>";
  std::string rootRels = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>") +
                         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                         "<Relationship Id=\"rId1\" Type=\"" + kRel + "officeDocument\" Target=\"word/document.xml\"/>"
                         "</Relationships>";
  // Targets are relative to the folder of the document part, so "styles.xml" means
  // /word/styles.xml. The ids rId2 and rId3 are used again in the section properties below.
  std::string docRels = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>") +
                        "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"" + kRel + "styles\" Target=\"styles.xml\"/>"
                        "<Relationship Id=\"rId2\" Type=\"" + kRel + "header\" Target=\"header1.xml\"/>"
                        "<Relationship Id=\"rId3\" Type=\"" + kRel + "footer\" Target=\"footer1.xml\"/>"
                        "<Relationship Id=\"rId4\" Type=\"" + kRel + "footnotes\" Target=\"footnotes.xml\"/>"
                        "<Relationship Id=\"rId5\" Type=\"" + kRel + "image\" Target=\"media/image1.png\"/>"
                        "<Relationship Id=\"rId6\" Type=\"" + kRel + "hyperlink\" Target=\"https://example.org/\" TargetMode=\"External\"/>"
                        "</Relationships>";
  // The style Marathi sets ascii and hAnsi but not cs, so complex-script text in it still takes
  // Times New Roman from the defaults. Sizes are in half-points: 24 is 12 pt.
  std::string styles = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:styles ") + ns +
                       "><w:docDefaults><w:rPrDefault><w:rPr><w:rFonts w:ascii=\"Times New Roman\" "
                       "w:hAnsi=\"Times New Roman\" w:cs=\"Times New Roman\"/><w:sz w:val=\"24\"/></w:rPr></w:rPrDefault>"
                       "</w:docDefaults><w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
                       "<w:name w:val=\"Normal\"/></w:style><w:style w:type=\"paragraph\" w:styleId=\"Marathi\">"
                       "<w:name w:val=\"Marathi\"/><w:basedOn w:val=\"Normal\"/><w:rPr><w:rFonts w:ascii=\"DV-TTSurekh\" "
                       "w:hAnsi=\"DV-TTSurekh\"/></w:rPr></w:style></w:styles>";
  // Each part is an XML document of its own and needs its own namespace declarations. With root
  // "hdr" and content "<w:p/>" this gives a w:hdr element that carries ns and holds one empty
  // paragraph.
  auto story = [&](const char* root, const std::string& content) {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:") + root + " " + ns + ">" +
           content + "</w:" + root + ">";
  };
  // The section properties have to be the last child of w:body, so they follow the caller's
  // content.
  std::string document = story("document", "<w:body>" + body +
                                                "<w:sectPr><w:headerReference w:type=\"default\" r:id=\"rId2\"/>"
                                                "<w:footerReference w:type=\"default\" r:id=\"rId3\"/>"
                                                "<w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body>");
  std::string footnotes = story("footnotes", "<w:footnote w:type=\"separator\" w:id=\"-1\"><w:p><w:r><w:separator/>"
                                             "</w:r></w:p></w:footnote><w:footnote w:id=\"1\">" + footnote +
                                             "</w:footnote>");
  // The explicit length is needed because the data holds NUL bytes, at the first of which a plain
  // C string would end; it must change with the data. The literal is split after \x9c because the
  // following c is a hex digit and would be read as part of the escape.
  std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x02\0\0\0\x90wS\xde\0\0\0\x0cIDATx\x9c" "c\xf8\xff"
                  "\xff?\0\x05\xfe\x02\xfe\xa7\x35\x81\x84\0\0\0\0IEND\xae\x42\x60\x82", 69);
  return makeZip({{"[Content_Types].xml", types},
                  {"_rels/.rels", rootRels},
                  {"word/document.xml", document},
                  {"word/_rels/document.xml.rels", docRels},
                  {"word/styles.xml", styles},
                  {"word/header1.xml", story("hdr", header.empty() ? "<w:p/>" : header)},
                  {"word/footer1.xml", story("ftr", footer.empty() ? "<w:p/>" : footer)},
                  {"word/footnotes.xml", footnotes},
                  {"word/media/image1.png", png}});
}

// A workbook: sheets given as (name, sheetData inner XML); shared strings; two fonts (0 Calibri, 1 the given
// legacy face) and three cell styles (0 plain, 1 legacy face, 2 legacy face with a date format).
inline std::string xlsxPackage(const std::vector<std::pair<std::string, std::string>>& sheets,
                               const std::vector<std::string>& shared, const std::string& legacyFace) {
  const std::string ss = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  std::string types =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
      "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>";
  std::string wbRels = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>") +
                       "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                       "<Relationship Id=\"rIdS\" Type=\"" + kRel + "styles\" Target=\"styles.xml\"/>"
                       "<Relationship Id=\"rIdT\" Type=\"" + kRel + "sharedStrings\" Target=\"sharedStrings.xml\"/>";
  std::string workbook = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><workbook xmlns=\"" + ss +
                         "\" xmlns:r=\"" + kR + "\"><sheets>";
  Parts parts;
  for (size_t i = 0; i < sheets.size(); ++i) {
    // Numbers start at 1 and tie a sheet's four entries together: the first gets sheet1.xml,
    // sheetId 1 and rId1 in both the workbook and its relationships. The ids rIdS and rIdT cannot
    // clash with these.
    const std::string n = std::to_string(i + 1);
    types += "<Override PartName=\"/xl/worksheets/sheet" + n +
             ".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>";
    wbRels += "<Relationship Id=\"rId" + n + "\" Type=\"" + kRel + "worksheet\" Target=\"worksheets/sheet" + n + ".xml\"/>";
    workbook += "<sheet name=\"" + sheets[i].first + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
    parts.push_back({"xl/worksheets/sheet" + n + ".xml",
                     "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><worksheet xmlns=\"" + ss +
                         "\"><sheetData>" + sheets[i].second + "</sheetData></worksheet>"});
  }
  // The three lists are closed only after the loop, since each sheet adds an element to them.
  types += "</Types>";
  wbRels += "</Relationships>";
  workbook += "</sheets></workbook>";
  std::string sst = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><sst xmlns=\"" + ss + "\" count=\"" +
                    std::to_string(shared.size()) + "\" uniqueCount=\"" + std::to_string(shared.size()) + "\">";
  // A string that begins with "<r>" is taken as ready-made rich-text runs and inserted as it is;
  // others are escaped as plain text. Cells refer to a string by its position from 0, so order
  // matters and duplicates keep separate entries.
  for (const std::string& s : shared) sst += s.rfind("<r>", 0) == 0 ? "<si>" + s + "</si>" : "<si><t xml:space=\"preserve\">" + esc(s) + "</t></si>";
  sst += "</sst>";
  // A cell's s attribute is a position in cellXfs, and fontId a position in fonts, so new entries
  // belong at the end, with the count raised. Number format ids below 164 are reserved for
  // built-in formats.
  std::string styles = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><styleSheet xmlns=\"" + ss +
                       "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"dd/mm/yyyy\"/></numFmts>"
                       "<fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/><scheme val=\"minor\"/></font>"
                       "<font><sz val=\"14\"/><name val=\"" + legacyFace + "\"/></font></fonts>"
                       "<fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill></fills>"
                       "<borders count=\"1\"><border/></borders><cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\"/>"
                       "</cellStyleXfs><cellXfs count=\"3\"><xf numFmtId=\"0\" fontId=\"0\" xfId=\"0\"/>"
                       "<xf numFmtId=\"0\" fontId=\"1\" xfId=\"0\" applyFont=\"1\"/>"
                       "<xf numFmtId=\"164\" fontId=\"1\" xfId=\"0\" applyFont=\"1\" applyNumberFormat=\"1\"/></cellXfs>"
                       "</styleSheet>";
  Parts all = {{"[Content_Types].xml", types},
               {"_rels/.rels", std::string("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>") +
                                   "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                                   "<Relationship Id=\"rId1\" Type=\"" + kRel + "officeDocument\" Target=\"xl/workbook.xml\"/>"
                                   "</Relationships>"},
               {"xl/workbook.xml", workbook},
               {"xl/_rels/workbook.xml.rels", wbRels},
               {"xl/styles.xml", styles},
               {"xl/sharedStrings.xml", sst}};
  all.insert(all.end(), parts.begin(), parts.end());
  return makeZip(all);
}

}  // namespace karvelo::test
