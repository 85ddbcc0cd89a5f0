// The RTF road: an RTF input read by the RTF reader run by run, each run of Devanagari converted and every other
// run kept as it is, written to a plain-text or an RTF output, with the reading's progress window.
#include <QApplication>

#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "convfront.h"
#include "cp1252.h"
#include "db.h"
#include "formats.h"
#include "iscii.h"
#include "officefonts.h"
#include "registry.h"
#include "runner.h"
#include "rtfplain.h"
#include "textcodec.h"
#include "transcoder_internal.h"
#include "txtprogress.h"

namespace fs = std::filesystem;

namespace karvelo {

namespace {

std::string utf8Of(std::u16string_view text) {
  return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())).toStdString();
}

// What the road does with the runs of one face.
enum class FaceText {
  Kept,     // English, or a face that no font list knows as Devanagari: written as it was
  Legacy,   // Devanagari in an 8-bit font: its bytes converted from the input code
  Unicode,  // Unicode text: its Devanagari converted through ISCII, everything else kept
};

bool isDevanagari(char16_t c) {
  return (c >= 0x0900 && c <= 0x097F) || (c >= 0xA8E0 && c <= 0xA8FF) || (c >= 0x1CD0 && c <= 0x1CFF) ||
         c == 0x200C || c == 0x200D;
}

// The output code's face: the chosen output font (Output\FontName), else the code's default face.
std::string outputFace(const std::string& chosen, int32_t outCode) {
  if (!chosen.empty()) return chosen;
  db::Database main = db::Database::open(office::mainDatabase(clsRegistry()), {.readOnly = true});
  db::Recordset rs = main.openQuery("SELECT DefaultFont FROM FontCode WHERE Font_Code_Id = ?", {outCode});
  return rs.Eof() ? std::string() : rs.Field(0).text();
}

// The reading in progress (the reader calls back through a plain function, on this thread).
struct RtfReading {
  CFormatConv* conv = nullptr;
  TranscoderModule* module = nullptr;
  int32_t inCode = 0, outCode = 0;
  std::string outConnect;
  detail::AtomicOutput* text = nullptr;
  detail::RtfOutput* box = nullptr;
  detail::EnglishRuns runs;
  objFont font;
  int64_t runCount = 0;
  int64_t failedRuns = 0;
  std::string firstFailure;  // why the first of them failed
  frmTxtProgress* window = nullptr;
  std::map<std::string, FaceText> faces;  // what each face of the input holds
  bool unicodeOut = false;                // the output code is Unicode: converted text goes out as Unicode
};

thread_local RtfReading* gReading = nullptr;

// The first reading: the length of the text and the faces of its runs.
struct Survey {
  int64_t length = 0;
  std::set<std::string> faces;
};

void surveyRun(const RtfRun* run, void* context) {
  auto& survey = *static_cast<Survey*>(context);
  survey.length += run->length;
  survey.faces.insert(run->font);
}

bool textOutput(const RtfReading& r) { return formats::roadOf(r.outConnect) == formats::Road::Text; }

// Text written as it was, in its own face and weight.
void keepText(RtfReading& r, std::u16string_view text, const std::string& face, bool bold) {
  if (text.empty()) return;
  if (textOutput(r)) {
    r.text->write(r.unicodeOut ? utf8Of(text) : cp1252::narrow(text));
    return;
  }
  r.box->setFormat(face, r.font.Size * 2, bold, false, false, false);
  r.box->insertUnicode(text);
}

// Devanagari converted from `fromCode` into the output code, set in the output face (English runs that the
// conversion marks in Arial at 10 points).
void convertText(RtfReading& r, const std::string& bytes, int32_t fromCode, bool bold) {
  const int32_t toCode = r.unicodeOut ? office::kCodeIscii : r.outCode;
  const std::string converted = fromCode == toCode ? bytes : r.module->front().ConvertCode(bytes, fromCode, toCode);
  if (r.module->pump) r.module->pump();
  for (const auto& part : r.runs.split(converted)) {
    if (part.text.empty()) continue;
    if (textOutput(r)) {
      r.text->write(r.unicodeOut && !part.english ? iscii::toUtf8(part.text) : std::string(part.text));
      continue;
    }
    if (part.english) {
      r.box->setFormat("Arial", 20, r.font.Bold || bold, r.font.Italic, r.font.UnderLine, false);
      r.box->insert(part.text);
    } else {
      r.box->setFormat(r.font.Name, r.font.Size * 2, r.font.Bold || bold, r.font.Italic, r.font.UnderLine, false);
      if (r.unicodeOut) {
        r.box->insertUnicode(iscii::toUtf16(part.text));
      } else {
        r.box->insert(part.text);
      }
    }
  }
}

// Unicode text: each stretch of Devanagari (with the blanks inside it) converted through ISCII; everything else,
// English, digits and punctuation, kept as it was.
void convertUnicode(RtfReading& r, std::u16string_view text, const std::string& face, bool bold) {
  size_t i = 0;
  while (i < text.size()) {
    size_t start = i;
    while (start < text.size() && !isDevanagari(text[start])) ++start;
    keepText(r, text.substr(i, start - i), face, bold);
    if (start == text.size()) return;
    size_t end = start, last = start;
    while (end < text.size() && (isDevanagari(text[end]) || text[end] == u' ')) {
      if (text[end] != u' ') last = end;
      ++end;
    }
    convertText(r, iscii::fromUtf16(text.substr(start, last + 1 - start)), office::kCodeIscii, bold);
    i = last + 1;
  }
}

void ReadRtfRunCallback(const RtfRun* run, void*) {
  RtfReading& r = *gReading;
  // Once the output cannot be written (a full disk), the runs after it fail with it, said once: the first.
  if ((r.text && r.text->failed()) || (r.box && r.box->failed())) {
    ++r.failedRuns;
    return;
  }
  try {
    const std::u16string_view text(reinterpret_cast<const char16_t*>(run->text), run->length);
    r.runCount += static_cast<int64_t>(text.size());
    if (r.module->pump) r.module->pump();
    if (r.module->stopFlag) return;
    if (r.window) r.window->setValue(r.runCount);
    const std::string face = run->font;
    const bool bold = run->bold != 0;
    switch (r.faces.at(face)) {
      case FaceText::Kept: keepText(r, text, face, bold); break;
      case FaceText::Legacy: convertText(r, cp1252::narrow(text), r.inCode, bold); break;
      case FaceText::Unicode: convertUnicode(r, text, face, bold); break;
    }
  } catch (const std::exception& e) {
    r.runCount = 0;
    if (r.window) r.window->setValue(0);
    if (r.failedRuns == 0) r.firstFailure = e.what();
    ++r.failedRuns;
    try {
      r.module->errors().ReportError("convfor_readrtfstr", errorNumber(e));
    } catch (...) {
    }
  } catch (...) {
    // Nothing may escape into the reader.
    ++r.failedRuns;
  }
}

FaceText faceText(office::FontLookup& lookup, const std::string& face, int32_t inCode) {
  // English input is transliterated whatever its face; Unicode text names its script itself.
  if (inCode == office::kCodeEnglish) return FaceText::Legacy;
  if (inCode == office::kCodeUnicode) return FaceText::Unicode;
  // Text without a face is in the code the input was given in.
  if (face.empty()) return FaceText::Legacy;
  const std::optional<std::string> code = lookup.GetFontCode(face);
  if (!code) return FaceText::Kept;
  const int32_t c = std::stoi(*code);
  if (c == office::kCodeEnglish) return FaceText::Kept;
  if (c == office::kCodeUnicode) return FaceText::Unicode;
  return FaceText::Legacy;
}

// Reads the input once ("loading it into the box") for the length of its text and its faces, settles what each
// face holds through the font lists (nobody is asked: a face they do not know keeps its text) and the output
// face; gives the faces whose text is kept, for the output's font table. A file the reader cannot read or parse
// fails.
std::vector<std::string> prepare(RtfReading& r, const std::string& file) {
  Survey survey;
  if (r.module->readRtfRuns(&surveyRun, &survey, file) != 0)
    throw RunTimeError(75, "the RTF file cannot be read: " + file);
  r.module->progressTotal = survey.length;
  office::OfficeFontState state(office::ConverterKind::Word);
  state.unattended = office::UnattendedFonts{r.inCode, false};
  office::FontLookup lookup(state);
  std::vector<std::string> kept;
  for (const std::string& face : survey.faces) {
    const FaceText t = faceText(lookup, face, r.inCode);
    r.faces[face] = t;
    if (t != FaceText::Legacy) kept.push_back(face);
  }
  r.unicodeOut = r.outCode == office::kCodeUnicode;
  r.font.Name = outputFace(r.font.Name, r.outCode);
  return kept;
}

// Runs the reader over the input with the progress window up. A fault in the RTF is a failure: the text after
// it would be missing from an output that looked finished.
void ReadRtfFileTmp(RtfReading& r, const std::string& file) {
  std::unique_ptr<frmTxtProgress> window;
  if (formsOnThisThread()) {
    window = std::make_unique<frmTxtProgress>();
    ChangeFormWallPaper(window.get(), "msgbx", r.module->appPath);
    TranscoderModule* m = r.module;
    window->onStop = [m] { m->stopFlag = true; };
    ui::formRunner().showModeless(*window);
    const int64_t max = r.module->progressTotal + 5;
    window->ProgressBar1->setMaximum(max > INT32_MAX ? INT32_MAX : static_cast<int>(max));
    r.window = window.get();
  }
  r.runCount = 0;
  gReading = &r;
  int32_t status = 0;
  try {
    status = r.module->readRtfRuns(&ReadRtfRunCallback, nullptr, file);
  } catch (...) {
    gReading = nullptr;
    throw;
  }
  gReading = nullptr;
  if (window) {
    window->setValue(0);
    window->hide();
    r.window = nullptr;
  }
  if (status != 0) throw RunTimeError(75, "the RTF file is damaged: " + file);
  if (r.failedRuns) {
    throw RunTimeError(5, std::to_string(r.failedRuns) + " runs of the RTF file could not be converted (the first: " +
                              r.firstFailure + ")");
  }
}

}  // namespace

ConvertResult CFormatConv::ConvertRtfToTxt(const std::string& InputFile, const std::string& OutputFile,
                                           int32_t IpCode, int32_t OpCode, const std::string& OpConStr) {
  try {
    RtfReading r;
    r.conv = this;
    r.module = module_.get();
    r.inCode = IpCode;
    r.outCode = OpCode;
    r.outConnect = OpConStr;
    r.font = *module_->OutputFont;
    const std::vector<std::string> kept = prepare(r, InputFile);
    running_ = 0;
    RaiseCurValue(0);
    detail::AtomicOutput out(OutputFile);
    const std::string code = HeadingCodeName();
    out.write(std::string(kHeadingA) + code + "\r\n" + "\r\n" + kHeadingRule + "\r\n" + "\r\n");
    if (formats::roadOf(r.outConnect) == formats::Road::Text) {
      r.text = &out;
      ReadRtfFileTmp(r, InputFile);
    } else {
      // Another output tag sends the runs to the box, which this member never saves.
      detail::RtfOutput box(fs::path(OutputFile).parent_path() / ".karvelo-unsaved.rtf", r.font.Name, kept);
      r.box = &box;
      ReadRtfFileTmp(r, InputFile);
    }
    const bool finished = !module_->stopFlag;
    if (finished || !detail::outputExists(OutputFile)) out.commit();
    return finished;
  } catch (const std::exception& e) {
    report("convrtf2txt", e);
    return {};
  }
}

ConvertResult CFormatConv::ConvertRtfToRtf(const std::string& InputFile, const std::string& OutputFile,
                                           int32_t IpCode, int32_t OpCode, const std::string& OpConStr) {
  try {
    RtfReading r;
    r.conv = this;
    r.module = module_.get();
    r.inCode = IpCode;
    r.outCode = OpCode;
    r.outConnect = OpConStr;
    r.font = *module_->OutputFont;
    const std::vector<std::string> kept = prepare(r, InputFile);
    running_ = 0;
    RaiseCurValue(0);
    detail::RtfOutput box(OutputFile, r.font.Name, kept);
    const std::string code = HeadingCodeName();
    box.setFormat("Arial", box.halfPoints(), true, false, false, false);
    box.insert(std::string(kHeadingA) + code + "\n\r" + kHeadingRule + "\n\r");
    box.setBold(false);
    std::unique_ptr<detail::AtomicOutput> text;
    if (formats::roadOf(r.outConnect) == formats::Road::Text) {
      // The runs go to a text stream that this member never keeps.
      text = std::make_unique<detail::AtomicOutput>(OutputFile);
      r.text = text.get();
    } else {
      r.box = &box;
    }
    ReadRtfFileTmp(r, InputFile);
    const bool finished = !module_->stopFlag;
    if (finished || !detail::outputExists(OutputFile)) box.commit();
    return finished;
  } catch (const std::exception& e) {
    report("convfor_rtf2rtf", e);
    return {};
  }
}

void CFormatConv::ReadRtfString(std::string_view parm) {
  try {
    running_ += static_cast<int64_t>(parm.size());
    RaiseCurValue(running_);
    const std::string converted = module_->front().ConvertCode(parm, gReading ? gReading->inCode : 0,
                                                               gReading ? gReading->outCode : 0);
    if (gReading && formats::roadOf(gReading->outConnect) == formats::Road::Text && gReading->text) {
      gReading->text->write(gReading->runs.strip(converted));
    } else if (gReading && gReading->box) {
      detail::setConvertedText(*gReading->box, gReading->runs, gReading->font, converted, true);
    }
  } catch (const std::exception& e) {
    report("convfor_readrtfstr", e);
  }
}

}  // namespace karvelo
