// The text road: a plain-text input, piece by piece, into a plain-text or an RTF output; the heading of every
// converted file.
#include <filesystem>
#include <functional>

#include "convfront.h"
#include "files.h"
#include "transcoder_internal.h"

namespace fs = std::filesystem;

namespace karvelo {

const char* const kHeadingA =
    "This file was created using Karvelo. To see Devnagari text properly, select entire text (Ctrl + A) and apply "
    "font corresponding to the font code specified during conversion. Font Code selected for Devnagari text during "
    "conversion was ";
const char* const kHeadingB =
    "This file is created using Karvelo. To see Devnagari text properly, select entire text (Ctrl + A) and apply "
    "font corresponding to the font code specified during conversion. Font Code selected for Devnagari text during "
    "conversion was ";
const char* const kHeadingRule = " ----------------------------------------------------";

std::string CleanPiece(std::string_view p) {
  const auto at = [&](size_t i) { return static_cast<unsigned char>(p[i]); };
  const size_t n = p.size();
  std::string r;
  r.reserve(n);
  for (size_t k = 0; k < n; ++k) {
    const unsigned char c = at(k);
    const bool last = k + 1 == n;
    // A line break inside the piece: a pair of breaks stands for its second one, a lone break for a blank.
    if ((c == 13 || c == 10) && !last) {
      const unsigned char next = at(k + 1);
      if (next == 13 || next == 10) {
        r += static_cast<char>(next);
        ++k;
      } else {
        r += ' ';
      }
      continue;
    }
    // 31 and a byte from 45 to 54 (and a 30 after them) are a control sequence of the typing program.
    if (c == 31 && !last && at(k + 1) >= 45 && at(k + 1) <= 54) {
      ++k;
      if (k + 1 < n && at(k + 1) == 30) ++k;
      continue;
    }
    // 239 with a digit or a byte from 64 to 75 is an ISCII attribute code.
    if (c == 239 && !last && ((at(k + 1) >= 48 && at(k + 1) <= 57) || (at(k + 1) >= 64 && at(k + 1) <= 75))) {
      ++k;
      continue;
    }
    if (c != 30) r += static_cast<char>(c);
  }
  return r;
}

// What the text roads share: the input read piece by piece as the conversion front cuts it, each piece converted
// (an empty result as one blank) and handed to `write`, with progress and Stop between pieces. False when Stop
// ended the run first.
struct TextRoad {
  static bool convertPieces(CFormatConv& conv, detail::ByteReader& in, int32_t IpCode, int32_t OpCode,
                            const std::function<void(const std::string&)>& write) {
    ClsNewModara& front = conv.module_->front();
    while (!in.atEnd()) {
      const std::string piece = detail::readPiece(in);
      const std::string clean = CleanPiece(piece);
      conv.running_ += static_cast<int64_t>(piece.size());
      conv.yieldOnce();
      if (conv.module_->stopFlag) return false;
      conv.RaiseCurValue(conv.running_);
      std::string converted = front.ConvertCode(clean, IpCode, OpCode);
      if (converted.empty()) converted.push_back(' ');
      write(converted);
    }
    return true;
  }
};

void CFormatConv::Create_File(const std::string& FileName, const std::string& flag) {
  if (flag != "True" && fs::exists(FileName)) throw RunTimeError(58, "File already exists: " + FileName);
  const std::string code = module_->readSetting("Software\\Karvelo\\Output", "CodeSelected");
  const std::string text = std::string(kHeadingA) + code + "\r\n" + kHeadingRule + "\r\n";
  if (!replaceFile(FileName, text, Durability::Durable)) throw RunTimeError(75, "cannot write " + FileName);
}

ConvertResult CFormatConv::ConvertTxtToTxt(const std::string& InputFile, const std::string& OutputFile,
                                           int32_t IpCode, int32_t OpCode) {
  std::unique_ptr<detail::ByteReader> in;
  std::unique_ptr<detail::AtomicOutput> out;
  try {
    in = std::make_unique<detail::ByteReader>(InputFile);
    out = std::make_unique<detail::AtomicOutput>(OutputFile);
    const std::string code = module_->readSetting("Software\\Karvelo\\Output", "CodeSelected");
    out->write(std::string(kHeadingA) + code + "\r\n" + "\n\r" + "\r\n" + kHeadingRule + "\r\n" + "\n\r" + "\r\n");
    module_->progressTotal = static_cast<int64_t>(fs::file_size(InputFile));
    if (module_->progressTotal == 0) {
      module_->messageBox("msg036");
      out->commit();
      return std::string("NoData");
    }
    running_ = 0;
    RaiseCurValue(0);
  } catch (const std::exception&) {
    return {};
  }
  try {
    detail::EnglishRuns runs;
    const bool finished = TextRoad::convertPieces(*this, *in, IpCode, OpCode, [&](const std::string& converted) {
      out->write(runs.strip(converted));
    });
    out->commit();
    return finished;
  } catch (const std::exception& e) {
    report("convfor_contxt2txt", e);
    return {};
  }
}

ConvertResult CFormatConv::ConvertTxtToRtf(const std::string& InputFile, const std::string& OutputFile,
                                           int32_t IpCode, int32_t OpCode) {
  std::unique_ptr<detail::RtfOutput> box;
  std::unique_ptr<detail::ByteReader> in;
  const objFont font = *module_->OutputFont;
  try {
    box = std::make_unique<detail::RtfOutput>(OutputFile, font.Name);
    const std::string code = module_->readSetting("Software\\Karvelo\\Output", "CodeSelected");
    box->setFormat("Arial", box->halfPoints(), false, false, false, false);
    box->insert(std::string(kHeadingB) + code + "." + "\n\r" + kHeadingRule + "\n\r");
    box->setBold(false);
    in = std::make_unique<detail::ByteReader>(InputFile);
    module_->progressTotal = static_cast<int64_t>(fs::file_size(InputFile));
    running_ = 0;
    RaiseCurValue(0);
  } catch (const std::exception& e) {
    // A missing or unreadable input is a failure, not a finished file holding the heading alone.
    report("convfor_txt2rtf", e);
    return {};
  }
  try {
    detail::EnglishRuns runs;
    const bool finished = TextRoad::convertPieces(*this, *in, IpCode, OpCode, [&](const std::string& converted) {
      detail::setConvertedText(*box, runs, font, converted);
    });
    box->commit();
    return finished;
  } catch (const std::exception& e) {
    report("convfor_txt2rtf", e);
    return {};
  }
}

}  // namespace karvelo
