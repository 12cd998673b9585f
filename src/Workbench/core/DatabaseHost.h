#pragma once
// What the pattern database asks of the program that hosts it: Workbench
// answers with message boxes and the connector, the scripting module and the
// tests answer directly. The database works without a host: every question is
// then answered No and texts stay untranslated.

#include <string>

class IDatabaseHost {
public:
    virtual ~IDatabaseHost() = default;
    // A question with Yes and No; true only for Yes.
    virtual bool AskYesNo(const std::string& caption, const std::string& text) = 0;
    // The text in the user's language (the catalogue lookup).
    virtual std::string Translate(const std::string& text) { return text; }
};
