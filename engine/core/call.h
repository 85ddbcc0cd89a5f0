// The state of one call of the entry, as the routing steps see it.
//
// Everything here lives for one call. TargetText is built in `target` and copied into the caller's buffer only
// when the call succeeds and the text fits; SourceText is written back only through WriteBackSource.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "data_folder.h"

namespace glyphrecoder {

// The state the ISCII-family steps keep through one call (iscii_steps.h).
struct IsciiCallState {
  bool toIscii = false;
  bool toPcIscii = false;
  bool toIscii7 = false;
  int romanCase = 0;  // 0 none, 2 lower case, 3 upper case, 4 as produced
  bool codesRead = false;  // the source's ATR and EXT codes have been read (or its form has none)
};

// The text buffers of a call. The entry keeps one set for each thread and lends it to each of the thread's calls,
// so that their storage is not allocated again at every call.
struct CallBuffers {
  DataFolder folder{DataFolder::Unopened{}};
  std::string current;
  std::string target;
};

struct Call {
  // The folder is looked at when the call is made, once. The buffers are emptied.
  Call(std::string_view folderPath, CallBuffers& buffers)
      : folder(buffers.folder), current(buffers.current), target(buffers.target) {
    folder.Open(folderPath);
    current.clear();
    target.clear();
  }
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  // The caller's buffers and the sizes they hold (NUL included).
  unsigned char* sourceText = nullptr;
  size_t sourceSize = 0;
  unsigned char* targetText = nullptr;
  size_t targetSize = 0;

  int32_t sourceCode = 0;
  int32_t targetCode = 0;
  DataFolder& folder;

  // The text the next step reads: at first SourceText.
  std::string& current;
  int sourceFamily = 0;
  int targetFamily = 0;
  int routeKey = 0;

  IsciiCallState iscii;

  // TargetText as the steps leave it, and whether a step has written it.
  std::string& target;
  bool targetWritten = false;

  void SetTarget(std::string text) {
    target = std::move(text);
    targetWritten = true;
  }
  void SetTarget(std::string_view text) {
    target.assign(text);
    targetWritten = true;
  }

  // Writes a text back into the caller's SourceText (the ISCII form of an ISCII-family source). Returns false,
  // writing nothing, when the text does not fit the caller's buffer.
  bool WriteBackSource(const std::string& text);
};

}  // namespace glyphrecoder
