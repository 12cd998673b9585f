#include "DlgChooseCmpPattern.h"

#include <wx/button.h>
#include <wx/radiobox.h>

#include "WndScrolledPattern.h"

cDlgChooseCmpPattern::cDlgChooseCmpPattern(wxWindow* parent, unsigned int, int style)
    : wxDialog(parent, wxID_ANY, _("Choose pattern to delete"), wxDefaultPosition, wxSize(900, 500), style),
      ShowOrigKey("DlgchoosePattern/ShowOrig")
{
}

cDlgChooseCmpPattern::~cDlgChooseCmpPattern() {}

void cDlgChooseCmpPattern::SetupUI() {}
void cDlgChooseCmpPattern::LoadPatterns(unsigned int) {}
void cDlgChooseCmpPattern::OnTakeAll(wxCommandEvent&) { EndModal(ENDED); }
void cDlgChooseCmpPattern::OnDeleteSelected(wxCommandEvent&) { EndModal(ENDED); }
void cDlgChooseCmpPattern::OnChangeView(wxCommandEvent&) {}
void cDlgChooseCmpPattern::OnClose(wxCloseEvent&) {}
void cDlgChooseCmpPattern::OnHelp(wxCommandEvent&) {}
