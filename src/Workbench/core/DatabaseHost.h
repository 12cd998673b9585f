#pragma once
// What the pattern database asks of the program that hosts it: Workbench
// answers with message boxes and the connector, the scripting module and the
// tests answer directly. The database works without a host: every question is
// then answered No and there is no external table to refuse a record.

#include <string>

class cStomachPattern;

class IDatabaseHost {
public:
    virtual ~IDatabaseHost() = default;
    // A question with Yes and No; true only for Yes.
    virtual bool AskYesNo(const std::string& caption, const std::string& text) = 0;
    // A warning with an OK button.
    virtual void ShowWarning(const std::string& caption, const std::string& text) = 0;
    // Writes the pattern's properties into the external animal table (the
    // connector's AddToDB). False: refused, lastError holds the connector's
    // reason. May throw std::exception.
    virtual bool AddToExternalDB(const cStomachPattern& pattern, std::string& lastError) = 0;
};
