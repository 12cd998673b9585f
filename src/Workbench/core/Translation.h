#pragma once
// Texts of the core are looked up in the program's translation catalogues at
// the moment of use. The core has no toolkit, so the program installs the
// lookup; without one the source text stands.

#include <cstdio>
#include <functional>
#include <string>

namespace bp {

// Takes a UTF-8 source text and returns its translation as UTF-8. A
// translation whose placeholders differ from the source's must not be
// returned: the core formats the result with the caller's arguments.
using TextTranslator = std::function<std::string(const char* source)>;

// Installs the lookup (an empty function removes it). Not thread-safe: the
// program sets it once during start-up, before worker threads run.
void SetTextTranslator(TextTranslator translator);

std::string TranslateText(const char* source);

// printf-style formatting of the translated source with string arguments.
template <typename... Strings>
std::string FormatTranslated(const char* source, const Strings&... args) {
    const std::string format = TranslateText(source);
    const int size = std::snprintf(nullptr, 0, format.c_str(), args.c_str()...);
    if (size <= 0)
        return size == 0 ? std::string() : format;
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    std::snprintf(text.data(), text.size(), format.c_str(), args.c_str()...);
    text.resize(static_cast<std::size_t>(size));
    return text;
}

}  // namespace bp
