// The text road: a plain-text input, piece by piece, into a plain-text or an RTF output; the heading of every
// converted file.
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "convfront.h"
#include "cp1252.h"
#include "failure.h"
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

namespace {

// A text file in code 1040109 that is not UTF-8: the line where it stops being so.
struct NotUtf8 {
  int64_t line;
};

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

// What the text roads share: the input read piece by piece, each line of a piece converted apart (an empty result
// as one blank) and handed to `write` with the line ends between the lines as they were, with progress and Stop
// between pieces. Code 1040109 is read and written as UTF-8 and goes through the engine as ISCII; `write` gets the
// converted text in the engine's output code. False when Stop ended the run first. Throws NotUtf8.
struct TextRoad {
  static bool convertPieces(CFormatConv& conv, detail::ByteReader& in, int32_t IpCode, int32_t OpCode,
                            const std::function<void(const std::string&)>& write) {
    ClsNewModara& front = conv.module_->front();
    const bool unicodeIn = IpCode == detail::kCodeUnicode;
    const int32_t from = unicodeIn ? kCodeIscii : IpCode;
    const int32_t to = OpCode == detail::kCodeUnicode ? kCodeIscii : OpCode;
    int64_t line = 1;
    bool afterCr = false;  // a line feed right after a carriage return ends no further line
    bool first = true;
    const auto convertLine = [&](std::string_view text) {
      afterCr = false;
      std::string bytes;
      if (unicodeIn) {
        try {
          bytes = detail::isciiFromUtf8(text);
        } catch (const std::invalid_argument&) {
          throw NotUtf8{line};
        }
      } else {
        bytes = text;
      }
      std::string converted = front.ConvertCode(CleanPiece(bytes), from, to);
      if (converted.empty()) converted.push_back(' ');
      write(converted);
    };
    while (!in.atEnd()) {
      const std::string read = detail::readPiece(in);
      std::string_view piece = read;
      conv.running_ += static_cast<int64_t>(read.size());
      conv.yieldOnce();
      if (conv.module_->stopFlag) return false;
      conv.RaiseCurValue(conv.running_);
      if (first && unicodeIn && piece.starts_with(kByteOrderMark)) piece.remove_prefix(kByteOrderMark.size());
      first = false;
      // Line ends never reach the engine: they go out as they came, CR LF, LF or CR alike.
      size_t pos = 0;
      while (pos < piece.size()) {
        size_t end = piece.find_first_of("\r\n", pos);
        if (end == std::string_view::npos) end = piece.size();
        if (end > pos) convertLine(piece.substr(pos, end - pos));
        size_t next = piece.find_first_not_of("\r\n", end);
        if (next == std::string_view::npos) next = piece.size();
        if (next > end) {
          write(std::string(piece.substr(end, next - end)));
          for (size_t k = end; k < next; ++k) {
            if (piece[k] == '\r' || !afterCr) ++line;
            afterCr = piece[k] == '\r';
          }
        }
        pos = next;
      }
    }
    return true;
  }
};

namespace {

// The clear word for a Unicode text file that is not UTF-8.
void reportNotUtf8(const std::string& file, const NotUtf8& e) {
  reportFailure("Karvelo", file + " is not Unicode (UTF-8) text: line " + std::to_string(e.line) +
                               " holds bytes that are not UTF-8. Save the file as UTF-8, or choose the font code "
                               "it is typed in. Nothing was converted.");
}

}  // namespace

void CFormatConv::Create_File(const std::string& FileName, const std::string& flag) {
  if (flag != "True" && fs::exists(FileName)) throw RunTimeError(58, "File already exists: " + FileName);
  const std::string code = HeadingCodeName();
  const std::string text = std::string(kHeadingA) + code + "\r\n" + kHeadingRule + "\r\n";
  if (!replaceFile(FileName, text, Durability::Durable)) throw RunTimeError(75, "cannot write " + FileName);
}

ConvertResult CFormatConv::ConvertTxtToTxt(const std::string& InputFile, const std::string& OutputFile,
                                           int32_t IpCode, int32_t OpCode) {
  std::unique_ptr<detail::ByteReader> in;
  std::unique_ptr<detail::AtomicOutput> out;
  const bool unicodeOut = OpCode == detail::kCodeUnicode;
  typeOfRecord_ = "Byte";
  try {
    in = std::make_unique<detail::ByteReader>(InputFile);
    out = std::make_unique<detail::AtomicOutput>(OutputFile);
    const std::string code = HeadingCodeName();
    const std::string heading =
        std::string(kHeadingA) + code + "\r\n" + "\n\r" + "\r\n" + kHeadingRule + "\r\n" + "\n\r" + "\r\n";
    out->write(unicodeOut ? cp1252::toUtf8(heading) : heading);
    module_->progressTotal = static_cast<int64_t>(fs::file_size(InputFile));
    if (module_->progressTotal == 0) {
      module_->messageBox("msg036");
      out->commit();
      return std::string("NoData");
    }
    running_ = 0;
    RaiseCurValue(0);
  } catch (const std::exception& e) {
    // Not reported as a trapped error, as the text road never did; the caller can still tell why.
    lastError_ = e.what();
    return {};
  }
  try {
    detail::EnglishRuns runs;
    const bool finished = TextRoad::convertPieces(*this, *in, IpCode, OpCode, [&](const std::string& converted) {
      out->write(unicodeOut ? detail::utf8FromIscii(runs.strip(converted)) : runs.strip(converted));
    });
    if (finished || !detail::outputExists(OutputFile)) out->commit();
    return finished;
  } catch (const NotUtf8& e) {
    reportNotUtf8(InputFile, e);
    return {};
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
  typeOfRecord_ = "Byte";
  try {
    box = std::make_unique<detail::RtfOutput>(OutputFile, font.Name);
    const std::string code = HeadingCodeName();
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
      detail::setConvertedText(*box, runs, font, converted, false, OpCode == detail::kCodeUnicode);
    });
    if (finished || !detail::outputExists(OutputFile)) box->commit();
    return finished;
  } catch (const NotUtf8& e) {
    reportNotUtf8(InputFile, e);
    return {};
  } catch (const std::exception& e) {
    report("convfor_txt2rtf", e);
    return {};
  }
}

}  // namespace karvelo
