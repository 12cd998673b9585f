#pragma once
// The about dialog: logo, name and version, what the program is for, the
// author and the toolkit; its title carries the full version and the build
// date. "About Plugins..." opens the list of loaded plugins on top of it.

#include <wx/dialog.h>

// "About Bellyprint v<version>           Built on <date>", translated.
wxString AboutTitle(const char* version, const char* buildDate);

class cDlgAbout : public wxDialog {
public:
    enum { ID_ABOUT_PLUGINS = 1000 };

    // The title and size passed are replaced: the dialog names itself and
    // fits its content.
    cDlgAbout(wxWindow* parent, wxWindowID id, wxString title, const wxPoint& pos, const wxSize& size,
              long style);
    ~cDlgAbout() override;

    void OnAboutPlugins(wxCommandEvent& event);

private:
    wxDECLARE_EVENT_TABLE();
};
