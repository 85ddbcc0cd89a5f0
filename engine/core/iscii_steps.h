// The steps of the entry that route the ISCII family and Roman output. They hook into a call at three places:
//
//   IsciiPreSteps   after the copy-through test, before the codes are parsed: they may rewrite
//                   call.sourceCode and call.targetCode, convert the source (call.current, WriteBackSource) and
//                   end the call by writing the target (then they return true);
//   IsciiKeySteps   after the codes are parsed (call.sourceFamily, call.targetFamily, call.routeKey set): they
//                   may change the current text, the FamilyIds and the key, or write the target themselves;
//   IsciiPostSteps  after the converters of the route are freed: they turn call.target into the final text.
//
// A step that fails calls Fail / FailOnConsole (conversion_failure.h), which ends the call. The table files are
// read from call.folder.
#pragma once

#include "call.h"

namespace glyphrecoder {

// Returns true when the call is complete (the target written).
bool IsciiPreSteps(Call& call);
void IsciiKeySteps(Call& call);
void IsciiPostSteps(Call& call);

}  // namespace glyphrecoder
