// The RTF road: an RTF input read by the RTF reader run by run, each run converted and written to a plain-text
// or an RTF output, with the reading's progress window.
#include <QApplication>

#include <filesystem>
#include <memory>

#include "convfront.h"
#include "cp1252.h"
#include "formats.h"
#include "runner.h"
#include "rtfplain.h"
#include "textcodec.h"
#include "transcoder_internal.h"
#include "txtprogress.h"

namespace fs = std::filesystem;

namespace karvelo {

namespace {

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
  frmTxtProgress* window = nullptr;
};

thread_local RtfReading* gReading = nullptr;
thread_local int64_t gCounted = 0;

void countRun(const uint16_t* chunk) { gCounted += RtfChunkLength(chunk); }

std::string runBytes(const uint16_t* chunk) {
  const uint32_t n = RtfChunkLength(chunk);
  return cp1252::narrow(std::u16string_view(reinterpret_cast<const char16_t*>(chunk), n));
}

void ReadRtfStringCallback(const uint16_t* chunk) {
  RtfReading& r = *gReading;
  try {
    const std::string run = runBytes(chunk);
    r.runCount += static_cast<int64_t>(run.size());
    if (r.module->pump) r.module->pump();
    if (r.module->stopFlag) return;
    if (r.window) r.window->setValue(r.runCount);
    const std::string converted = r.module->front().ConvertCode(run, r.inCode, r.outCode);
    if (r.module->pump) r.module->pump();
    if (formats::roadOf(r.outConnect) == formats::Road::Text) {
      r.text->write(r.runs.strip(converted));
      return;
    }
    detail::setConvertedText(*r.box, r.runs, r.font, converted);
  } catch (const std::exception& e) {
    r.runCount = 0;
    if (r.window) r.window->setValue(0);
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

// The plain-text length of the input ("loading it into the box"); a file the reader cannot read or parse fails.
int64_t plainLength(TranscoderModule& m, const std::string& file) {
  gCounted = 0;
  if (m.readRtfFile(&countRun, file) != 0) throw RunTimeError(75, "the RTF file cannot be read: " + file);
  return gCounted;
}

// Runs the reader over the input with the progress window up. A fault in the RTF is a failure: the text after
// it would be missing from an output that looked finished.
void ReadRtfFileTmp(RtfReading& r, const std::string& file) {
  std::unique_ptr<frmTxtProgress> window;
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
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
    status = r.module->readRtfFile(&ReadRtfStringCallback, file);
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
  if (r.failedRuns) throw RunTimeError(5, std::to_string(r.failedRuns) + " runs of the RTF file could not be converted");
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
    module_->progressTotal = plainLength(*module_, InputFile);
    running_ = 0;
    RaiseCurValue(0);
    detail::AtomicOutput out(OutputFile);
    const std::string code = module_->readSetting("Software\\Karvelo\\Output", "CodeSelected");
    out.write(std::string(kHeadingA) + code + "\r\n" + "\r\n" + kHeadingRule + "\r\n" + "\r\n");
    if (formats::roadOf(r.outConnect) == formats::Road::Text) {
      r.text = &out;
      ReadRtfFileTmp(r, InputFile);
    } else {
      // Another output tag sends the runs to the box, which this member never saves.
      detail::RtfOutput box(fs::path(OutputFile).parent_path() / ".karvelo-unsaved.rtf", r.font.Name);
      r.box = &box;
      ReadRtfFileTmp(r, InputFile);
    }
    out.commit();
    return !module_->stopFlag;
  } catch (const std::exception& e) {
    report("convrtf2txt", e);
    return {};
  }
}

ConvertResult CFormatConv::ConvertRtfToRtf(const std::string& InputFile, const std::string& OutputFile,
                                           int32_t IpCode, int32_t OpCode, const std::string& OpConStr) {
  try {
    module_->progressTotal = plainLength(*module_, InputFile);
    running_ = 0;
    RaiseCurValue(0);
    RtfReading r;
    r.font = *module_->OutputFont;
    detail::RtfOutput box(OutputFile, r.font.Name);
    const std::string code = module_->readSetting("Software\\Karvelo\\Output", "CodeSelected");
    box.setFormat("Arial", box.halfPoints(), true, false, false, false);
    box.insert(std::string(kHeadingA) + code + "\n\r" + kHeadingRule + "\n\r");
    box.setBold(false);
    r.conv = this;
    r.module = module_.get();
    r.inCode = IpCode;
    r.outCode = OpCode;
    r.outConnect = OpConStr;
    std::unique_ptr<detail::AtomicOutput> text;
    if (formats::roadOf(r.outConnect) == formats::Road::Text) {
      // The runs go to a text stream that this member never keeps.
      text = std::make_unique<detail::AtomicOutput>(OutputFile);
      r.text = text.get();
    } else {
      r.box = &box;
    }
    ReadRtfFileTmp(r, InputFile);
    box.commit();
    return !module_->stopFlag;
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
