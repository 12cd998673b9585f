#pragma once
// Questions a plugin puts to the user through its host. The application
// object implements it beside IApp (a plugin reaches it by casting the IApp)
// and answers with a message box; a test host answers directly.

#include <string>

#include "HostVisibility.h"

class BP_VISIBLE IUserPrompt {
public:
    virtual ~IUserPrompt() {}
    // A Yes/No question with a question icon and no parent window; true: Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& title) = 0;
};
