/*
 * Routes the translation function straight to TranslateText of the languages module.
 */
#include "foundation/translate.h"

#include "foundation/languages.h"

namespace sv {

std::string _(std::string_view text) { return TranslateText(text); }

}  // namespace sv
