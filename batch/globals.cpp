#include "batch.h"

namespace karvelo::batch {

Globals::Globals(const ui::Host& host) : host(host) {}

}  // namespace karvelo::batch
