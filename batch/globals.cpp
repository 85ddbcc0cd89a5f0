/*
 * Initialises host from the argument and defines Globals' destructor out of line.
 */
#include "batch.h"

#include "folderdialog.h"

namespace karvelo::batch {

Globals::Globals(const ui::Host& host) : host(host) {}
Globals::~Globals() = default;

}  // namespace karvelo::batch
