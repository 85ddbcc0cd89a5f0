// The entry: GlyphRecoder and its siblings. It decides from the two font codes which converters a text passes
// through, builds them, runs their operations and hands the result back. Every converter belongs to the call
// that makes it and is freed before the call returns, so calls on different threads do not meet.
#include "glyphrecoder.h"

#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>

#include "call.h"
#include "conversion_failure.h"
#include "failure.h"
#include "family_converter.h"
#include "font_code.h"
#include "iscii_steps.h"
#include "library_loader.h"
#include "table_cache.h"

namespace glyphrecoder {
namespace {

thread_local ConversionFailure t_lastFailure;
thread_local bool t_lastFailed = false;

// Copy-through pairs: a text of one of these codes to the same code is returned as it stands.
bool IsCopyThrough(int32_t source, int32_t target) {
  if (source != target) return false;
  for (int32_t code : {kEnglishCode, kSl30TextCode, kSuchiTextCode, kIsciiCode, kPcIsciiCode, kIscii7Code}) {
    if (source == code) return true;
  }
  return false;
}

std::string CodeText(int32_t code) { return std::to_string(code); }

// Step 7: the converters of the route, by RouteKey. Every converter made here is freed when the function ends.
void RunRoute(Call& call) {
  auto source = [&] { return CreateConverter(call.sourceFamily, call.current, call.folder); };
  auto target = [&](std::string_view text) { return CreateConverter(call.targetFamily, text, call.folder); };

  switch (call.routeKey) {
    case 102:  // sl30 text to suchi text (a hub class's ToHub goes into the other hub)
    case 201:  // suchi text to sl30 text
    case 301:  // sl30-group font to sl30 text
    case 402: {  // suchi-group font to suchi text
      auto s = source();
      s->ToHub();
      call.SetTarget(s->GetOutput().view());
      return;
    }
    case 302:  // sl30-group font to suchi text
    case 401: {  // suchi-group font to sl30 text
      auto s = source();
      s->ToOtherHub(1);
      call.SetTarget(s->GetOutput().view());
      return;
    }
    case 103:  // sl30 text to an sl30-group font: no source converter
    case 204: {  // suchi text to a suchi-group font
      auto t = target(call.current);
      if (t->HasLanguageFlag()) {
        if (call.routeKey == 103) {
          t->ComposeSl30Input(call.current);
        } else {
          t->ComposeSuchiInput(call.current);
        }
      }
      t->FromHub();
      call.SetTarget(t->GetOutput().view());
      return;
    }
    case 104:  // sl30 text to a suchi-group font
    case 203:  // suchi text to an sl30-group font
    case 303:  // between two fonts of one hub
    case 404: {
      auto s = source();
      s->ToHub();
      auto t = target(s->GetOutput().view());
      s.reset();
      t->FromHub();
      call.SetTarget(t->GetOutput().view());
      return;
    }
    case 304:  // between fonts of the two hubs
    case 403: {
      auto s = source();
      s->ToOtherHub(1);
      auto t = target(s->GetOutput().view());
      s.reset();
      t->FromHub();
      call.SetTarget(t->GetOutput().view());
      return;
    }
    default:
      break;
  }
  if (!call.targetWritten) {
    FailQuietly("There is no conversion from font code " + CodeText(call.sourceCode) + " to font code " +
                CodeText(call.targetCode) + ".");
  }
}

void Convert(Call& call) {
  if (IsCopyThrough(call.sourceCode, call.targetCode)) {  // 3
    call.SetTarget(call.current);
    return;
  }
  // 1600103 is SD-ISCII, which is read and never written: the SD-TT font of the isfocsd layout is 1600203.
  if (call.targetCode == kSdIsciiCode) {
    FailQuietly("There is no conversion from font code " + CodeText(call.sourceCode) + " to font code " +
                CodeText(call.targetCode) + ".");
  }
  if (IsciiPreSteps(call)) return;  // 4

  for (int32_t code : {call.sourceCode, call.targetCode}) {  // 5
    if (!IsSevenDigitCode(code)) FailQuietly("Font code " + CodeText(code) + " is not a seven-digit font code.");
  }
  call.sourceFamily = FamilyIdOf(call.sourceCode);
  call.targetFamily = FamilyIdOf(call.targetCode);
  call.routeKey = RouteKeyOf(call.sourceCode, call.targetCode);

  IsciiKeySteps(call);  // 6
  RunRoute(call);       // 7
  IsciiPostSteps(call);  // 8
}

// The folder and text buffers of this thread's calls. The folder's tables are let go when the call ends, and a
// buffer grown by a long text too.
thread_local CallBuffers t_buffers;

class LentBuffers {
 public:
  LentBuffers() = default;
  ~LentBuffers() {
    t_buffers.folder.Close();
    constexpr size_t kKeptCapacity = 64 * 1024;
    for (std::string* buffer : {&t_buffers.current, &t_buffers.target}) {
      if (buffer->capacity() > kKeptCapacity) std::string().swap(*buffer);
    }
  }
  LentBuffers(const LentBuffers&) = delete;
  LentBuffers& operator=(const LentBuffers&) = delete;
};

void RecordFailure(ConversionFailure failure) {
  t_lastFailure = std::move(failure);
  t_lastFailed = true;
}

void ClearTarget(unsigned char* target, size_t size) {
  if (target && size > 0) target[0] = 0;
}

int32_t Recode(unsigned char* sourceText, size_t sourceSize, unsigned char* targetText, size_t targetSize,
               int32_t sourceCode, int32_t targetCode, const char* folder) {
  if (t_lastFailed) {
    t_lastFailed = false;
    t_lastFailure = {};
  }
  try {
    // The name is looked up in the environment once: the whole environment is searched for it.
    static const std::optional<std::string> heldName = [] {
      const char* name = HeldLibraryName();
      return name ? std::optional<std::string>(name) : std::nullopt;
    }();
    ScopedLibrary held(heldName ? heldName->c_str() : nullptr);  // 1
    if (!targetText || targetSize == 0) FailQuietly("There is no buffer for the converted text.");
    if (!sourceText) {  // 2
      targetText[0] = 0;
      return 0;
    }
    LentBuffers lent;
    Call call(folder ? folder : "", t_buffers);
    call.sourceText = sourceText;
    call.sourceSize = sourceSize;
    call.targetText = targetText;
    call.targetSize = targetSize;
    call.sourceCode = sourceCode;
    call.targetCode = targetCode;
    const char* text = reinterpret_cast<const char*>(sourceText);
    call.current.assign(text, sourceSize ? strnlen(text, sourceSize) : 0);

    Convert(call);

    std::string_view result(call.target);
    result = result.substr(0, result.find('\0'));
    if (result.size() + 1 > targetSize) {
      FailQuietly("The converted text (" + std::to_string(result.size()) + " bytes) does not fit the " +
                  std::to_string(targetSize) + " bytes given for it.");
    }
    std::memcpy(targetText, result.data(), result.size());
    targetText[result.size()] = 0;
    return static_cast<int32_t>(result.size());
  } catch (ConversionFailure& failure) {
    RecordFailure(std::move(failure));
  } catch (const std::bad_alloc&) {
    RecordFailure({std::string(kEntryTitle), "There is not enough memory for the conversion."});
  } catch (...) {
    RecordFailure({std::string(kEntryTitle), "The conversion failed unexpectedly."});
  }
  ClearTarget(targetText, targetSize);
  return -1;
}

void CopyCut(char* out, int32_t size, const std::string& text) {
  if (!out || size <= 0) return;
  size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(out, text.data(), n);
  out[n] = 0;
}

}  // namespace

bool Call::WriteBackSource(const std::string& text) {
  std::string_view bytes(text);
  bytes = bytes.substr(0, bytes.find('\0'));
  if (!sourceText || bytes.size() + 1 > sourceSize) return false;
  std::memcpy(sourceText, bytes.data(), bytes.size());
  sourceText[bytes.size()] = 0;
  return true;
}

}  // namespace glyphrecoder

extern "C" {

int32_t GlyphRecoder(unsigned char* SourceText, unsigned char* TargetText, int32_t SourceCode, int32_t TargetCode) {
  // The callers' contract: TargetText holds 10,000 bytes; SourceText holds its own text.
  size_t sourceSize = SourceText ? std::strlen(reinterpret_cast<const char*>(SourceText)) + 1 : 0;
  return glyphrecoder::Recode(SourceText, sourceSize, TargetText, GLYPHRECODER_TARGET_SIZE, SourceCode, TargetCode,
                              nullptr);
}

int32_t GlyphRecoderSized(unsigned char* SourceText, int32_t SourceSize, unsigned char* TargetText,
                          int32_t TargetSize, int32_t SourceCode, int32_t TargetCode) {
  return GlyphRecoderInFolder(SourceText, SourceSize, TargetText, TargetSize, SourceCode, TargetCode, nullptr);
}

int32_t GlyphRecoderInFolder(unsigned char* SourceText, int32_t SourceSize, unsigned char* TargetText,
                             int32_t TargetSize, int32_t SourceCode, int32_t TargetCode, const char* DataFolder) {
  return glyphrecoder::Recode(SourceText, SourceSize > 0 ? static_cast<size_t>(SourceSize) : 0, TargetText,
                              TargetSize > 0 ? static_cast<size_t>(TargetSize) : 0, SourceCode, TargetCode,
                              DataFolder);
}

int32_t GlyphRecoderTableCache(int32_t On) { return glyphrecoder::SetTableCacheEnabled(On != 0) ? 1 : 0; }

int32_t GlyphRecoderLastFailure(char* Title, int32_t TitleSize, char* Text, int32_t TextSize) {
  using glyphrecoder::t_lastFailure;
  glyphrecoder::CopyCut(Title, TitleSize, glyphrecoder::t_lastFailed ? t_lastFailure.title : std::string());
  glyphrecoder::CopyCut(Text, TextSize, glyphrecoder::t_lastFailed ? t_lastFailure.text : std::string());
  return glyphrecoder::t_lastFailed ? 1 : 0;
}

}  // extern "C"
