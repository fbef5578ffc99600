#include "foundation/translate.h"

namespace sv {

std::string _(std::string_view text) { return std::string(text); }

}  // namespace sv
