/*
 * A wx panel for browsing and pruning the stored animals: a name list on the left, one pattern
 * with arrows and delete buttons in the middle, and display options with read-only fields on the
 * right. Browser keeps which animal and pattern are shown; the view only mirrors it. Picking a
 * list entry goes OnListChange, UpdateUI, Browser.Show, ShowState, UpdateInformation. Deletions
 * run through Browser with cDeleteBoxes asking the questions and a callback that makes PatWidget
 * let go of the images first. BecomeCurrent drops the loaded data so that the next display reads
 * the database afresh.
 */
#include "DBView.h"

#include <memory>
#include <stdexcept>

#include <vigra/error.hxx>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "Globals.h"
#include "ILog.h"
#include "PatPlugin.h"
#include "PatWidget.h"
#include "StomachPattern.h"
#include "TranslatedFormat.h"
#include "wxContourDrawer.h"
#include "wxZoomedPicFrame.h"

namespace {

// Control IDs. ID_PANEL is shared by the panels, the labels and the name and file fields, none of
// which is looked up by its ID.
enum {
    ID_DELETE_ANIMAL = 1000,
    ID_DELETE_PATTERN = 1001,
    ID_NEXT = 1002,
    ID_PREV = 1003,
    ID_SHOW_ORIG = 1004,
    ID_PANEL = 1005,
    ID_COUNTER = 1006,
    ID_ANIMAL_LIST = 1007,
    ID_DISPLAY = 1009,
    ID_CONTOUR = 1010,
    ID_ID_FIELD = 1011,
    ID_PATTERN_FIELD = 1012,
};

wxString FromUtf8(const std::string& text) { return wxString::FromUTF8(text); }

void LogError(const std::string& text, const std::string& component)
{
    if (ILog* log = HostLog())
        log->Error(text, component);
}

// The view's boxes, all modal; only Yes counts as yes.
class cDeleteBoxes : public IDeletePrompts {
public:
    explicit cDeleteBoxes(wxWindow* view) : View(view) {}

    // Confirmations carry the warning icon, and the external-database follow-ups the question
    // icon. Closing a box counts as No.
    bool Ask(eQuestion question) override
    {
        wxString message, caption;
        long icon = wxICON_QUESTION;
        switch (question) {
        case CONFIRM_ANIMAL:
            message = _("Do you really want to delete the selected animal from the database?");
            caption = _("Really?");
            icon = wxICON_WARNING;
            break;
        case EXTERNAL_ANIMAL:
            message = _("The animal has been deleted from the internal database. Do you also want to remove "
                        "its entries from the external database?");
            caption = _("Remove from external database?");
            break;
        case CONFIRM_PATTERN:
            message = _("Do you really want to delete the selected pattern from the database?");
            caption = _("Really?");
            icon = wxICON_WARNING;
            break;
        case EXTERNAL_PATTERN:
            message = _("The pattern has been deleted from the internal database. Do you also want to remove "
                        "its entry from the external database?");
            caption = _("Remove from external database?");
            break;
        }
        return wxMessageBox(message, caption, wxYES_NO | icon, View) == wxYES;
    }
    void ShowOnlyPattern() override
    {
        // This box is given no parent window, unlike the others.
        wxMessageBox(_("For this animal only one pattern is saved. You have to delete the animal!"),
                     _("Impossible"), wxOK | wxICON_INFORMATION);
    }
    void ShowFailure(const std::string& text) override
    {
        wxMessageBox(FromUtf8(text), _("An error occured while deletion."), wxOK | wxICON_ERROR, View);
    }

private:
    wxWindow* View;
};

}  // namespace

cDBView::cDBView(wxWindow* parent) : cView(parent, wxID_ANY)
{
    // Controls must exist before the radio box's first selection (two-colour) is applied.
    // ShowState on the empty browser then disables the pattern buttons before the list is filled.
    SetupUI();
    wxCommandEvent none;
    OnViewChange(none);
    ShowState();
    UpdateList();
    // The view starts hidden.
    Show(false);
}

void cDBView::SetupUI()
{
    auto* mainSizer = new wxBoxSizer(wxHORIZONTAL);

    AnimalPanel = new wxPanel(this, ID_PANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* animalSizer = new wxStaticBoxSizer(new wxStaticBox(AnimalPanel, wxID_ANY, _("Saved animals")), wxVERTICAL);
    AnimalList = new wxListBox(AnimalPanel, ID_ANIMAL_LIST, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0);
    animalSizer->Add(AnimalList, 1, wxEXPAND | wxALL, 5);
    AnimalPanel->SetSizer(animalSizer);
    AnimalPanel->Layout();
    animalSizer->Fit(AnimalPanel);
    mainSizer->Add(AnimalPanel, 1, wxEXPAND | wxALL, 10);

    PatternPanel = new wxPanel(this, ID_PANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* patternSizer = new wxBoxSizer(wxVERTICAL);
    auto* arrows = new wxBoxSizer(wxHORIZONTAL);
    PrevButton = new wxButton(PatternPanel, ID_PREV, "<--");
    arrows->Add(PrevButton, 0, wxALL, 5);
    CounterText = new wxStaticText(PatternPanel, ID_COUNTER, wxEmptyString, wxDefaultPosition, wxSize(-1, -1),
                                   wxALIGN_CENTRE_HORIZONTAL);
    arrows->Add(CounterText, 1, wxALIGN_CENTER | wxALL, 5);
    NextButton = new wxButton(PatternPanel, ID_NEXT, "-->");
    arrows->Add(NextButton, 0, wxALL, 5);
    patternSizer->Add(arrows, 0, wxEXPAND, 5);
    PatWidget = new cPatWidget(PatternPanel, wxID_ANY, wxDefaultSize,
                               g_PatPlugin ? g_PatPlugin->getStomImagePainter() : nullptr);
    patternSizer->Add(PatWidget, 1, wxEXPAND | wxALL, 15);
    DeletePatternButton = new wxButton(PatternPanel, ID_DELETE_PATTERN, _("Delete pattern"));
    patternSizer->Add(DeletePatternButton, 0, wxEXPAND | wxALL, 5);
    DeleteAnimalButton = new wxButton(PatternPanel, ID_DELETE_ANIMAL, _("Delete animal"));
    patternSizer->Add(DeleteAnimalButton, 0, wxEXPAND | wxALL, 5);
    PatternPanel->SetSizer(patternSizer);
    PatternPanel->Layout();
    patternSizer->Fit(PatternPanel);
    mainSizer->Add(PatternPanel, 1, wxEXPAND | wxALL, 10);

    OptionsPanel = new wxPanel(this, ID_PANEL, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
    auto* optionsSizer = new wxBoxSizer(wxVERTICAL);
    const wxString choices[] = {_("Two-color"), _("Original")};
    DisplayBox = new wxRadioBox(OptionsPanel, ID_DISPLAY, _("Pattern"), wxDefaultPosition, wxDefaultSize, 2,
                                choices, 1, wxRA_SPECIFY_COLS);
    DisplayBox->SetSelection(0);
    optionsSizer->Add(DisplayBox, 0, wxEXPAND | wxALL, 15);
    ContourCheck = new wxCheckBox(OptionsPanel, ID_CONTOUR, _("Show contour in original"), wxDefaultPosition,
                                  wxDefaultSize, 0);
    optionsSizer->Add(ContourCheck, 0, wxEXPAND | wxTOP | wxBOTTOM, 15);
    ShowOrigButton = new wxButton(OptionsPanel, ID_SHOW_ORIG, _("Show original"));
    optionsSizer->Add(ShowOrigButton, 0, wxEXPAND | wxTOP | wxBOTTOM | wxRIGHT, 15);

    auto* infoSizer = new wxStaticBoxSizer(new wxStaticBox(OptionsPanel, wxID_ANY, _("Information")), wxVERTICAL);
    auto* grid = new wxFlexGridSizer(0, 2, 0, 10);
    grid->AddGrowableCol(1);
    // Row 3 is the multiline picture-file row, so extra height goes to it.
    grid->AddGrowableRow(3);
    const long fieldStyle = wxTE_READONLY | wxTE_RIGHT | wxBORDER_NONE;
    // Adds one label/field pair to the grid. Every field is read-only, right-aligned and
    // borderless; extra adds further styles, such as multiline.
    auto addRow = [&](const wxString& label, int id, const wxSize& size, long extra, int labelProportion,
                      int labelFlags, int fieldProportion, wxTextCtrl*& fieldOut) {
        grid->Add(new wxStaticText(OptionsPanel, ID_PANEL, label, wxDefaultPosition, wxDefaultSize, 0),
                  labelProportion, labelFlags, 5);
        fieldOut = new wxTextCtrl(OptionsPanel, id, wxEmptyString, wxDefaultPosition, size, fieldStyle | extra);
        grid->Add(fieldOut, fieldProportion, wxEXPAND | wxALL, 5);
    };
    addRow("ID", ID_ID_FIELD, wxDefaultSize, 0, 0, wxALL, 0, IDField);
    addRow(_("Pattern"), ID_PATTERN_FIELD, wxDefaultSize, 0, 0, wxALL, 1, PatternField);
    addRow(_("Name"), ID_PANEL, wxDefaultSize, 0, 0, wxALL, 0, NameField);
    addRow(_("Picture file"), ID_PANEL, wxSize(-1, 80), wxTE_MULTILINE, 1, wxEXPAND | wxALL, 1, FileField);
    infoSizer->Add(grid, 1, wxEXPAND | wxALL, 5);
    optionsSizer->Add(infoSizer, 0, wxEXPAND, 5);
    OptionsPanel->SetSizer(optionsSizer);
    OptionsPanel->Layout();
    optionsSizer->Fit(OptionsPanel);
    mainSizer->Add(OptionsPanel, 1, wxEXPAND | wxALL, 10);

    SetSizer(mainSizer);
    SetMinSize(wxSize(800, 600));
    Layout();

    // Handlers are bound only once every control exists. The contour box has no handler;
    // OnShowOrig reads it.
    AnimalList->Bind(wxEVT_LISTBOX, &cDBView::OnListChange, this);
    DisplayBox->Bind(wxEVT_RADIOBOX, &cDBView::OnViewChange, this);
    NextButton->Bind(wxEVT_BUTTON, &cDBView::OnNextPat, this);
    PrevButton->Bind(wxEVT_BUTTON, &cDBView::OnPrevPat, this);
    ShowOrigButton->Bind(wxEVT_BUTTON, &cDBView::OnShowOrig, this);
    DeletePatternButton->Bind(wxEVT_BUTTON, &cDBView::OnDeletePattern, this);
    DeleteAnimalButton->Bind(wxEVT_BUTTON, &cDBView::OnDeleteAnimal, this);
}

void cDBView::RegisterAtSizer(wxSizer* sizer)
{
    sizer->Add(this, 0, wxALIGN_CENTER, 5);
}

cStomachDB& cDBView::Database() const
{
    cStomachDB* db = ModuleDatabase().Database;
    if (!db)
        throw std::runtime_error(_("DBView: StomachDB does not exist!").utf8_string());
    return *db;
}

void cDBView::BecomeCurrent()
{
    // What was deleted or added elsewhere while the view was hidden shows
    // only in a fresh copy.
    ClearShown();
    // PatWidget is cleared before the release, so it holds no pointer to images the release frees.
    if (cStomachDB* db = ModuleDatabase().Database)
        Browser.Release(*db);
    ShowState();
    UpdateList();
}

void cDBView::UpdateList()
{
    // Without a module database source the list keeps its old contents.
    if (!HasModuleDatabaseSource())
        return;
    cStomachDB& db = Database();
    const std::vector<cDBBrowser::sListEntry> animals = cDBBrowser::ListAnimals(db);
    // Freeze and Thaw hold back redrawing while the entries are replaced.
    AnimalList->Freeze();
    AnimalList->Clear();
    if (!animals.empty()) {
        wxArrayString names;
        names.reserve(animals.size());
        for (const cDBBrowser::sListEntry& animal : animals)
            names.push_back(FromUtf8(animal.Name));
        AnimalList->Append(names);
        // The ID, not the name, leads back to the animal: names may repeat.
        for (unsigned i = 0; i < animals.size(); ++i)
            AnimalList->SetClientData(i, reinterpret_cast<void*>(static_cast<std::uintptr_t>(animals[i].ID)));
    }
    AnimalList->Thaw();
    if (!animals.empty()) {
        // SetSelection emits no wx event, so the handler is called directly to show the first
        // animal. An empty list leaves Browser as it was.
        AnimalList->SetSelection(0);
        wxCommandEvent none;
        OnListChange(none);
    }
}

void cDBView::OnListChange(wxCommandEvent&)
{
    const int selection = AnimalList->GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    const auto id = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(AnimalList->GetClientData(selection)));
    // A newly picked animal always opens at its first pattern.
    UpdateUI(id, 0);
}

void cDBView::UpdateUI(unsigned animalID, int patternIndex)
{
    try {
        // When the animal changes, the widget must let go of the old images before Show loads the
        // new ones.
        if (animalID != Browser.GetCurrentAnimal())
            ClearShown();  // the old load's belly images go with it
        Browser.Show(Database(), animalID, patternIndex);
        LogMessage("F41");
        ShowState();
        UpdateInformation();
    } catch (const std::exception& e) {
        LogError(e.what(), "DBView");
        // After a failure the controls mirror whatever state Browser was left in.
        ShowState();
    }
    Refresh();
}

void cDBView::ShowState()
{
    const sAnimalData::Pattern* shown = Browser.ShownPattern();
    PatWidget->SetData(shown ? shown->pattern.get() : nullptr, shown ? shown->image : nullptr);
    CounterText->SetLabel(FromUtf8(Browser.CounterText()));
    PatternPanel->Layout();
    // The arrows, pattern deletion and original need a shown pattern. Animal deletion needs only a
    // current animal.
    const bool hasPattern = shown != nullptr;
    PrevButton->Enable(hasPattern);
    NextButton->Enable(hasPattern);
    DeletePatternButton->Enable(hasPattern);
    ShowOrigButton->Enable(hasPattern);
    DeleteAnimalButton->Enable(Browser.HasAnimal());
    // With an animal present the fields are left to UpdateInformation.
    if (!Browser.HasAnimal()) {
        IDField->Clear();
        PatternField->Clear();
        NameField->Clear();
        FileField->Clear();
    }
    PatWidget->Refresh();
}

void cDBView::ClearShown()
{
    PatWidget->SetData(nullptr, nullptr);
    PatWidget->Refresh();
}

void cDBView::UpdateInformation()
{
    LogMessage("F42");
    const cDBBrowser::sInformation info = Browser.Information();
    IDField->SetValue(FromUtf8(info.ID));
    LogMessage("F43");
    PatternField->SetValue(FromUtf8(info.Pattern));
    NameField->SetValue(FromUtf8(info.Name));
    FileField->SetValue(FromUtf8(info.File));
    // The contour box is enabled only for a pattern with a crop rect. Without a shown pattern
    // object it keeps its state.
    if (const sAnimalData::Pattern* shown = Browser.ShownPattern()) {
        if (shown->pattern)
            ContourCheck->Enable(HasCropRect(*shown->pattern));
    }
}

void cDBView::OnViewChange(wxCommandEvent&)
{
    // Selection 0 is "Two-color" and 1 is "Original".
    if (DisplayBox->GetSelection() == 0)
        PatWidget->DrawPattern();
    else
        PatWidget->DrawImage();
    Refresh();
}

void cDBView::OnNextPat(wxCommandEvent&)
{
    if (!Browser.HasPattern())
        return;
    // Browser moves the index; the display is then rebuilt from its new position.
    Browser.Next();
    UpdateUI(Browser.GetCurrentAnimal(), Browser.GetCurrentPattern());
}

void cDBView::OnPrevPat(wxCommandEvent&)
{
    if (!Browser.HasPattern())
        return;
    Browser.Prev();
    UpdateUI(Browser.GetCurrentAnimal(), Browser.GetCurrentPattern());
}

void cDBView::OnShowOrig(wxCommandEvent&)
{
    const sAnimalData::Pattern* shown = Browser.ShownPattern();
    if (!shown)
        return;
    // The file name is copied before any call that could change what shown points to.
    const std::string file = shown->Filename;
    try {
        CheckPictureFile(file);
        auto* frame = new wxZoomedPicFrame(file, this, wxDefaultPosition, wxSize(400, 400),
                                           wxDEFAULT_FRAME_STYLE | wxFRAME_FLOAT_ON_PARENT | wxFRAME_NO_TASKBAR);
        // With the contour box off, or no pattern, the frame shows the bare picture.
        if (!ContourCheck->GetValue() || !shown->pattern)
            return;
        // A contour is drawn only when an outline can be read from the pattern.
        if (std::optional<sOutline> outline = ReadOutline(*shown->pattern))
            frame->addExtraDrawer(std::make_shared<wxContourDrawer>(outline->Rect, outline->Left, outline->Right));
    } catch (const vigra::PreconditionViolation&) {
        LogMessage("F44");
        LogError(FormatTranslated("Image %s could not be loaded! Does the file exist?", FromUtf8(file)).utf8_string(),
                 "");
    } catch (const std::exception& e) {
        LogError(e.what(), "");
    }
}

void cDBView::OnDeleteAnimal(wxCommandEvent&)
{
    if (!Browser.HasAnimal())
        return;
    cStomachDB& db = Database();
    cDeleteBoxes boxes(this);
    // The callback lets Browser clear the widget right before it deletes anything.
    if (!Browser.DeleteAnimal(db, ModuleDatabase().Connector, boxes, HostLog(), [this] { ClearShown(); })) {
        // A false result means nothing was deleted.
        ShowState();  // nothing went: the pattern shows again
        return;
    }
    ShowState();
    // The list is rebuilt without the animal and selects the first remaining one.
    UpdateList();
}

void cDBView::OnDeletePattern(wxCommandEvent&)
{
    if (!Browser.HasAnimal())
        return;
    cStomachDB& db = Database();
    cDeleteBoxes boxes(this);
    if (!Browser.DeletePattern(db, ModuleDatabase().Connector, boxes, HostLog(), [this] { ClearShown(); })) {
        ShowState();
        return;
    }
    // After a pattern is deleted, the same animal is shown again from its first pattern.
    UpdateUI(Browser.GetCurrentAnimal(), 0);
}
