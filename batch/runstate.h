// What one batch run carries from its preparation through its road to its summary. Private to the run's files.
#pragma once

#include <cstdint>
#include <string>

#include "mainwindow.h"

namespace karvelo::batch {

struct frmBatchConverter::Run {
  std::string inputCode, outputCode, outputExtension, inputConnect, outputConnect;
  int64_t success = 0;
  bool report = true;
  std::string current;  // the input being converted
};

}  // namespace karvelo::batch
