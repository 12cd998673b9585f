#pragma once
// The database view: the stored animals on the left, one pattern of the
// chosen animal in the middle with arrows, counter and the two delete
// buttons, the display choice, the photograph with its outline and the facts
// of the shown pattern on the right. What it shows and deletes is decided by
// cDBBrowser; the view draws it and asks the user.

#include <cstdint>
#include <string>

#include "DBViewLogic.h"
#include "cView.h"

class cPatWidget;
class wxButton;
class wxCheckBox;
class wxCommandEvent;
class wxListBox;
class wxPanel;
class wxRadioBox;
class wxStaticText;
class wxTextCtrl;

class cDBView : public cView {
public:
    explicit cDBView(wxWindow* parent);

    void RegisterAtSizer(wxSizer* sizer) override;
    std::string GetName() override { return "DBView"; }
    void BecomeCurrent() override;
    bool ReleaseCurrent() override { return true; }
    bool AddCommand(int, const std::string&, const std::string&, const wxBitmap&) override { return false; }
    bool DeleteCommand(int) override { return false; }

    void UpdateList();
    void UpdateUI(unsigned animalID, int patternIndex);
    void UpdateInformation();

    void OnListChange(wxCommandEvent& event);
    void OnViewChange(wxCommandEvent& event);
    void OnNextPat(wxCommandEvent& event);
    void OnPrevPat(wxCommandEvent& event);
    void OnShowOrig(wxCommandEvent& event);
    void OnDeletePattern(wxCommandEvent& event);
    void OnDeleteAnimal(wxCommandEvent& event);

    const cDBBrowser& GetBrowser() const { return Browser; }

private:
    void SetupUI();
    cStomachDB& Database() const;
    // Empties the widget and the texts, and enables what needs a pattern.
    void ShowState();
    void ClearShown();

    wxPanel* AnimalPanel = nullptr;
    wxListBox* AnimalList = nullptr;
    wxPanel* PatternPanel = nullptr;
    wxButton* PrevButton = nullptr;
    wxStaticText* CounterText = nullptr;
    wxButton* NextButton = nullptr;
    wxButton* DeletePatternButton = nullptr;
    wxButton* DeleteAnimalButton = nullptr;
    wxPanel* OptionsPanel = nullptr;
    wxRadioBox* DisplayBox = nullptr;
    wxButton* ShowOrigButton = nullptr;
    wxCheckBox* ContourCheck = nullptr;
    wxTextCtrl* IDField = nullptr;
    wxTextCtrl* PatternField = nullptr;
    wxTextCtrl* NameField = nullptr;
    wxTextCtrl* FileField = nullptr;
    cDBBrowser Browser;
    cPatWidget* PatWidget = nullptr;
};
