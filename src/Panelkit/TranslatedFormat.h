#pragma once
// Translated texts, and printf-style formatting of them. A catalogue whose translation
// has other placeholders than the source text would make the formatter read
// arguments that were never passed; such a translation is ignored and the
// source text used instead.

#include <string>
#include <utility>

#include <wx/intl.h>
#include <wx/string.h>

// The catalogue's translation of a UTF-8 source text, as UTF-8.
std::string TranslateUtf8(const char* source);

// True when both formats take the same arguments: the same conversions in the
// same order ("%%" aside), each well-formed and without positional indices.
bool FormatPlaceholdersMatch(const wxString& source, const wxString& translated);

// The catalogue's translation of the UTF-8 source text when its placeholders
// match, otherwise the source text itself.
wxString CheckedTranslation(const char* source);

template <typename... Args>
wxString FormatTranslated(const char* source, Args&&... args)
{
    return wxString::Format(CheckedTranslation(source), std::forward<Args>(args)...);
}
