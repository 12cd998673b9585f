/*
 * Fills a list box with one row per animal in the module's pattern database and, for the selected
 * animal, loads each picture file into a cImage owned by Images and shows it in the strip as a
 * cell that borrows it. Becoming current rebuilds the list and loads the first animal; releasing,
 * or loading another animal, clears the strip before freeing the images, since the cells point
 * into them. Errors are logged and the rest goes on.
 */
#include "SingleView.h"

#include <chrono>
#include <cstdint>
#include <stdexcept>

#include <wx/listbox.h>
#include <wx/progdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "DBViewLogic.h"
#include "Globals.h"
#include "ILog.h"
#include "Image.h"
#include "PatPlugin.h"
#include "WndScrolledPattern.h"

namespace {

constexpr int ID_ANIMALS = 1000;

void LogError(const std::string& text)
{
    // With no host log the message is dropped.
    if (ILog* log = HostLog())
        log->Error(text, "");
}

// A cell's record: the photograph's name, no pattern, the view's picture.
struct sPictureCell {
    std::string Filename;
    std::shared_ptr<cStomachPattern> pattern;
    const cPixelCore* image = nullptr;
};

}  // namespace

cSingleView::cSingleView(wxWindow* parent)
    : cView(parent, wxID_ANY, wxDefaultPosition, wxSize(10, 10), wxRAISED_BORDER)
{
    SetupUI();
    Show(false);
}

cSingleView::~cSingleView()
{
    // The strip's cells borrow the pictures: they go first.
    if (Strip)
        Strip->Clear();
}

void cSingleView::SetupUI()
{
    auto* mainSizer = new wxBoxSizer(wxHORIZONTAL);
    // Without a pattern plugin the strip gets no painter.
    Strip = new cWndScrolledPattern(this, wxTAB_TRAVERSAL, g_PatPlugin ? g_PatPlugin->getStomImagePainter() : nullptr);
    Strip->SetBackgroundColour(wxColour("WHITE"));
    mainSizer->Add(Strip, 1, wxEXPAND | wxALL, 5);
    auto* animals = new wxStaticBoxSizer(new wxStaticBox(this, wxID_ANY, _("Animals")), wxVERTICAL);
    AnimalList = new wxListBox(this, ID_ANIMALS, wxDefaultPosition, wxSize(200, -1), 0, nullptr, wxLB_SINGLE);
    animals->Add(AnimalList, 1, wxEXPAND | wxALL, 5);
    mainSizer->Add(animals, 0, wxEXPAND, 0);
    SetSizer(mainSizer);
    Layout();
    AnimalList->Bind(wxEVT_LISTBOX, &cSingleView::OnSelChange, this);
}

void cSingleView::RegisterAtSizer(wxSizer* sizer)
{
    sizer->Add(this, 1, wxEXPAND | wxTOP, 20);
}

bool cSingleView::ReleaseCurrent()
{
    Strip->Clear();
    FreeImages();
    return true;
}

void cSingleView::FillList()
{
    std::vector<sSingleRow> rows;
    std::unique_ptr<wxProgressDialog> progress;
    auto lastUpdate = std::chrono::steady_clock::time_point();
    // Without a module database source the list and strip stay as they are.
    if (!HasModuleDatabaseSource())
        return;
    Strip->Clear();
    FreeImages();
    try {
        const sModuleDatabase source = ModuleDatabase();
        if (!source.Database || !source.Connector)
            throw std::runtime_error("SingleView: no pattern database or connector");
        std::vector<unsigned> ids;
        source.Database->GetIDList(ids);
        progress = std::make_unique<wxProgressDialog>(_("Please wait"), _("Creating list..."),
                                                      int(std::max<std::size_t>(ids.size(), 1)), this,
                                                      wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_SMOOTH);
        AnimalList->Clear();
        LogMessage("F53");
        // The dialog is redrawn at most about ten times a second.
        FillSingleRows(*source.Database, *source.Connector, rows, [&](std::size_t done, std::size_t total) {
            const auto now = std::chrono::steady_clock::now();
            // The last step is always passed, so the dialog reaches its end.
            if (done == total || now - lastUpdate >= std::chrono::milliseconds(100)) {
                lastUpdate = now;
                progress->Update(int(done));
            }
        });
    } catch (const std::exception& e) {
        LogError(e.what());
    }
    // One step for the whole list; the rows made before a failure stay.
    AnimalList->Freeze();
    if (!rows.empty()) {
        wxArrayString texts;
        texts.reserve(rows.size());
        for (const sSingleRow& row : rows)
            texts.push_back(wxString::FromUTF8(row.Text));
        AnimalList->Append(texts);
        for (unsigned i = 0; i < rows.size(); ++i)
            AnimalList->SetClientData(i, reinterpret_cast<void*>(static_cast<std::uintptr_t>(rows[i].ID)));
    }
    AnimalList->Thaw();
    // SetSelection sends no selection event, so the first animal is loaded here.
    if (AnimalList->GetCount() > 0) {
        AnimalList->SetSelection(0);
        try {
            LoadAnimal(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(AnimalList->GetClientData(0))));
        } catch (const std::exception& e) {
            LogError(e.what());
        }
    }
    if (progress)
        progress->Hide();
}

void cSingleView::OnSelChange(wxCommandEvent&)
{
    const int selection = AnimalList->GetSelection();
    // Nothing selected, e.g. after the list was cleared.
    if (selection == wxNOT_FOUND)
        return;
    try {
        LoadAnimal(static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(AnimalList->GetClientData(selection))));
    } catch (const std::exception& e) {
        LogError(e.what());
    }
}

void cSingleView::LoadAnimal(unsigned int animalID)
{
    Strip->Clear();
    FreeImages();
    const sModuleDatabase source = ModuleDatabase();
    // Without database or connector the strip is left empty.
    if (!source.Database || !source.Connector)
        return;
    const std::vector<cDBConnector::sPatternFile> files = PicturesOfAnimal(*source.Database, *source.Connector, animalID);
    // The strip is switched to pictures and its display options set before the cells are added
    // between BeginFill and EndFill.
    Strip->DrawImages();
    Strip->SetDisplay(0x0D);
    Strip->BeginFill();
    // A picture that fails its check or load is logged and skipped; the others still show.
    for (const cDBConnector::sPatternFile& file : files) {
        try {
            CheckPictureFile(file.PatternImageFile);
            // Each image is a separate allocation, so pointers given to earlier cells stay valid
            // as the vector grows.
            Images.push_back(std::make_unique<cImage>(file.PatternImageFile));
            Strip->Add(sPictureCell{file.PictureFile, nullptr, Images.back().get()});
        } catch (const std::exception& e) {
            LogError(e.what());
        }
    }
    Strip->EndFill();
    Strip->UpdateDisplay();
    Strip->Refresh();
}

void cSingleView::FreeImages()
{
    Images.clear();
}
