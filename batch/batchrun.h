// The batch run's rules that need no window: the output path of an input and the summary of a run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace karvelo::batch {

// The output of an input on the document road: "Quen_Conv_" + the input's name without its last extension +
// the output extension, in the destination folder (a separator added when it has none at its end) or, without
// one, in the input's own folder.
std::string OutputPath(const std::string& input, bool differentFolder, const std::string& destination,
                       const std::string& extension);

// The message that ends a run of `listed` files of which `converted` were converted; nothing when the user
// stopped the run at an overwrite question (`report` cleared) before every file was converted.
std::optional<std::string> SummaryText(int64_t listed, int64_t converted, bool report);

// What the run says when it ends through its failure path: the open-output message for error 70 "Permission
// denied", else the failure with the file it was working on (when there was one) and the reason.
std::string FailureText(int32_t number, const std::string& description, const std::string& file);

}  // namespace karvelo::batch
