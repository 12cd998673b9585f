/*
 * Translates UTF-8 strings through the wx catalogue and guards printf-style formats.
 * CheckedTranslation uses a translation only when ParseSpecs reduces source and translation to the
 * same sequence of conversions. Otherwise it keeps the untranslated text.
 */
#include "TranslatedFormat.h"

#include <cctype>
#include <cstring>
#include <vector>

std::string TranslateUtf8(const char* source)
{
    return std::string(wxGetTranslation(wxString::FromUTF8(source)).utf8_str());
}

namespace {

// One conversion, reduced to what decides which argument it reads: the
// length modifier, the conversion letter and the '*' widths it consumes.
// False for a malformed or positional conversion.
bool ParseSpecs(const wxString& fmt, std::vector<std::string>& out)
{
    const std::string s = fmt.utf8_string();
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%')
            continue;
        // A lone '%' at the very end is malformed.
        if (++i >= s.size())
            return false;
        if (s[i] == '%')
            continue;
        std::string spec;
        // Flags and digit widths are skipped because they don't change which argument is read. A
        // '*' is kept because it consumes an extra int argument.
        while (i < s.size() && std::strchr("-+ #0'", s[i]))
            ++i;
        for (int part = 0; part < 2; ++part) {  // width, then precision
            if (part == 1) {
                if (i >= s.size() || s[i] != '.')
                    break;
                ++i;
            }
            if (i < s.size() && s[i] == '*') {
                spec += '*';
                ++i;
            } else {
                while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
                    ++i;
            }
            // A '$' after a width or precision marks a positional conversion, and positional
            // conversions are refused.
            if (i < s.size() && s[i] == '$')
                return false;
        }
        while (i < s.size() && std::strchr("hlLqjzt", s[i]))
            spec += s[i++];
        // For example, "%-5.*ld" reduces to "*ld", while "%5d" and "%d" both reduce to "d".
        if (i >= s.size() || !std::strchr("diouxXeEfFgGaAcspn", s[i]))
            return false;
        // %n is refused like a malformed conversion, so a format containing it never matches.
        if (s[i] == 'n')
            return false;
        spec += s[i];
        out.push_back(spec);
    }
    return true;
}

}  // namespace

bool FormatPlaceholdersMatch(const wxString& source, const wxString& translated)
{
    std::vector<std::string> a, b;
    // Order matters: "%s of %d" against "%d of %s" gives different lists, so the check fails.
    return ParseSpecs(source, a) && ParseSpecs(translated, b) && a == b;
}

wxString CheckedTranslation(const char* source)
{
    const wxString original = wxString::FromUTF8(source);
    const wxString translated = wxGetTranslation(original);
    // On a mismatch or an unparsable format, the source text is shown instead of the translation.
    return FormatPlaceholdersMatch(original, translated) ? translated : original;
}
