#pragma once
// The modal dialog shown after a new pattern joined an existing animal: it
// lists every pattern of the animal and lets the user keep them all (within
// the module's "MaxPats") or delete the selected one. It holds one load of the
// animal in the pattern database for its whole life, so the belly images the
// strip shows stay valid.

#include <cstdint>
#include <string>

#include <wx/dialog.h>

#include "StomachDB.h"

class cWndScrolledPattern;
class wxCloseEvent;
class wxCommandEvent;
class wxRadioBox;

class cDlgChooseCmpPattern : public wxDialog {
public:
    enum { ID_TAKE_ALL = 1002, ID_DELETE_SELECTED = 1003, ID_DISPLAY = 1004 };
    // What ShowModal returns after either button; nothing else ends it.
    static constexpr int ENDED = 4;

    // Reaches the pattern database through the module database source and
    // the settings through the application object. Throws when the animal
    // cannot be loaded; no load is then left behind.
    cDlgChooseCmpPattern(wxWindow* parent, unsigned int animalID, int style);
    ~cDlgChooseCmpPattern() override;

    void SetupUI();
    void LoadPatterns(unsigned int animalID);

    void OnTakeAll(wxCommandEvent& event);
    void OnDeleteSelected(wxCommandEvent& event);
    void OnChangeView(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnHelp(wxCommandEvent& event);

    cWndScrolledPattern* GetStrip() const { return Strip; }
    wxRadioBox* GetDisplayBox() const { return DisplayBox; }
    const sAnimalData& GetAnimal() const { return Animal; }
    // -1: no limit.
    std::int32_t GetMaxPats() const { return MaxPats; }

private:
    void ReleaseAnimal();

    cWndScrolledPattern* Strip = nullptr;
    wxRadioBox* DisplayBox = nullptr;
    sAnimalData Animal;
    std::string ShowOrigKey;
    std::int32_t MaxPats = -1;
    // The database holding the dialog's load of Animal; null while none is held.
    cStomachDB* Held = nullptr;

    wxDECLARE_EVENT_TABLE();
};
