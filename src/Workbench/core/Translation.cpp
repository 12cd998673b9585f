/*
 * Holds one process-wide translator, empty until SetTextTranslator installs one. While none is
 * set, TranslateText returns the source text unchanged.
 */
#include "Translation.h"

#include <utility>

namespace bp {

namespace {
TextTranslator& installed() {
    static TextTranslator translator;
    return translator;
}
}  // namespace

void SetTextTranslator(TextTranslator translator) { installed() = std::move(translator); }

std::string TranslateText(const char* source) {
    const TextTranslator& translator = installed();
    return translator ? translator(source) : std::string(source);
}

}  // namespace bp
