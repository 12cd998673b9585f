#pragma once
// Lineup's about dialog: the program, its connector, the libraries it uses.

#include <wx/dialog.h>

namespace lineup {

class luDlgAbout : public wxDialog {
public:
    explicit luDlgAbout(wxWindow* parent);
};

}  // namespace lineup
