// The PlaceTag library: the plugin object, its dialog, options page and
// exports.

#include "PlaceTag.h"

#include <cstdio>
#include <stdexcept>

#include <wx/datectrl.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "ISettings.h"
#include "StomachPattern.h"
#include "TranslatedFormat.h"
#include "wxZoomedPicWidget.h"

namespace {

// Positional AnalysisIdentity fields for PlaceTag; their order must follow the struct's
// declaration.
const AnalysisIdentity TheIdentity = {
    "PlaceTag",
    "PlaceTag.dll",
    "Analysis plugin that lets user select where an animal was found.\nUses wxWidgets-2.8.3",
    "Set Find Location of Animal",
    "Please close the dialog with the OK-Button!",
    false,
    "Plugin PlaceTag",
    "Show help for plugin PlaceTag",
    "Help/PlaceTag Manual.pdf",
    "This dialog lets you enter information regarding the find location and find date of the photographed "
    "animal. It will be saved in the external database.\nEnter some valid information and select OK.",
    "Help/PlaceTag Manual.pdf",
    true,
};

// Key = value text handed to the exports macro; _className names piPlaceTag, the class passed to
// BP_ANALYSIS_PLUGIN_EXPORTS below.
const char* const Description =
    "name = \"PlaceTag\"\n"
    "description = \"Analysis plugin that lets user select where an animal was found.\\nUses wxWidgets-2.8.3\"\n"
    "version = \"v2.0\"\n"
    "filename = \"PlaceTag.dll\"\n"
    "\n"
    "_className = 'piPlaceTag'\n"
    "_piType = 'AnalysisPlugin'\n";

}  // namespace

// The year is zero-padded to four digits and the month and day to two. The month is taken as
// given, so callers pass it 1-based.
std::string FormatFindDate(int year, int month, int day)
{
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", year, month, day);
    return text;
}

// Edits location, find date and GPS for one picture and writes all three into the pattern's
// properties only when OK is pressed with valid input.
class DlgPlaceTag : public cAnalysisDialog {
public:
    DlgPlaceTag(piPlaceTag* plugin, wxWindow* parent, cStomachPattern& pattern, const std::string& pictureFile)
        : cAnalysisDialog(parent, plugin->Identity(), pictureFile), Pattern(pattern), Plugin(plugin)
    {
        // Two columns: each row is a label and its control.
        auto* grid = new wxFlexGridSizer(2);
        grid->SetFlexibleDirection(wxBOTH);
        grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
        grid->SetMinSize(250, -1);
        grid->Add(new wxStaticText(this, wxID_ANY, _("Location")), 0, wxALL, 5);
        Location = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(150, -1));
        grid->Add(Location, 0, wxALL, 5);
        grid->Add(new wxStaticText(this, wxID_ANY, _("Find date")), 0, wxALL, 5);
        Date = new wxDatePickerCtrl(this, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxSize(150, -1),
                                    wxDP_DROPDOWN, wxDefaultValidator, "datectrl");
        grid->Add(Date, 0, wxALL, 5);
        grid->Add(new wxStaticText(this, wxID_ANY, _("GPS")), 0, wxALL, 5);
        GPS = new wxTextCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxSize(150, -1));
        grid->Add(GPS, 0, wxALL, 5);
        auto* controls = new wxBoxSizer(wxVERTICAL);
        controls->Add(grid, 1, wxEXPAND);

        BuildFrame(new wxZoomedPicWidget(this), controls);
        // OK is routed to OnOK, so the dialog closes only where OnOK calls EndModal.
        Bind(wxEVT_BUTTON, &DlgPlaceTag::OnOK, this, wxID_OK);
        LoadPicture();
        Refresh();
    }

    void OnOK(wxCommandEvent&)
    {
        const std::string location = ToUtf8(Location->GetValue());
        const wxDateTime day = Date->GetValue();
        // wxDateTime months are zero-based, hence the +1 before formatting.
        const std::string date = FormatFindDate(day.GetYear(), int(day.GetMonth()) + 1, day.GetDay());
        const std::string gps = ToUtf8(GPS->GetValue());
        // Only location and GPS are checked. On failure the dialog stays open and no property is
        // written.
        if (location.empty() || gps.empty()) {
            wxMessageBox(_("Please enter valid location information!"), _("Invalid entry"), wxOK | wxICON_ERROR);
            return;
        }
        // Column names are looked up at OK time, so names saved on the options page since the
        // plugin started are used.
        Properties& properties = Pattern.GetProperties_nonconst();
        properties.Set(Plugin->GetColumnName("Location"), sVariant(location));
        properties.Set(Plugin->GetColumnName("Date"), sVariant(date));
        properties.Set(Plugin->GetColumnName("GPS"), sVariant(gps));
        EndModal(wxID_OK);
    }

private:
    cStomachPattern& Pattern;
    piPlaceTag* Plugin;
    wxTextCtrl* Location = nullptr;
    wxDatePickerCtrl* Date = nullptr;
    wxTextCtrl* GPS = nullptr;
};

// Options page with one text field per logical column. SaveSettings writes the fields back, and
// ColumnUses reports them next to the names now stored.
class optLocation : public optPanel, public IColumnPage {
public:
    optLocation(wxWindow* parent, piPlaceTag* plugin) : optPanel(parent), Plugin(plugin)
    {
        auto* outer = new wxStaticBoxSizer(wxVERTICAL, this, "PlaceTag");
        // The inner box sits inside the outer one, and its controls are created with the inner
        // static box as their parent.
        auto* names = new wxStaticBoxSizer(wxVERTICAL, outer->GetStaticBox(), "Spaltennamen");
        wxWindow* box = names->GetStaticBox();
        auto* grid = new wxFlexGridSizer(2);
        grid->SetFlexibleDirection(wxBOTH);
        grid->SetNonFlexibleGrowMode(wxFLEX_GROWMODE_SPECIFIED);
        const char* labels[] = {"Fundort", "Funddatum", "GPS"};
        for (int i = 0; i < 3; ++i) {
            grid->Add(new wxStaticText(box, wxID_ANY, labels[i]), 0, wxALL, 5);
            // Each field starts with the plugin's current column name.
            Fields[i] = new wxTextCtrl(box, wxID_ANY, FromUtf8(plugin->GetColumnName(kLogical[i])),
                                       wxDefaultPosition, wxSize(150, -1));
            grid->Add(Fields[i], 0, wxALL, 5);
        }
        names->Add(grid, 1, wxEXPAND);
        outer->Add(names, 1, wxEXPAND | wxTOP, 5);
        SetSizer(outer);
        Hide();
    }

    // Empty names are stored too; Execute then refuses to run.
    bool SaveSettings() override
    {
        // Each call updates the member and writes its PlaceTag/col... key into the module settings
        // file.
        for (int i = 0; i < 3; ++i)
            Plugin->SetColumnName(kLogical[i], ToUtf8(Fields[i]->GetValue()));
        return true;
    }

    std::vector<ColumnUse> ColumnUses() const override
    {
        std::vector<ColumnUse> uses;
        for (int i = 0; i < 3; ++i)
            uses.push_back({ToUtf8(Fields[i]->GetValue()), Plugin->GetColumnName(kLogical[i])});
        return uses;
    }

private:
    // The index order matches labels and Fields.
    static constexpr const char* kLogical[] = {"Location", "Date", "GPS"};
    piPlaceTag* Plugin;
    wxTextCtrl* Fields[3] = {};
};

piPlaceTag::piPlaceTag(IApp* app) : cAnalysisPluginBase(app, TheIdentity)
{
    // The names are read once, at construction; a failure leaves them empty, and Execute then
    // refuses to run.
    LoadSettings();
}

void piPlaceTag::LoadSettings()
{
    // All three values are read into locals first, so the members change only when every read
    // succeeds.
    try {
        ISettings& settings = Settings();
        const std::string file = settings.GetModuleSettingsFileName();
        std::string location = settings.GetOptionString(file, "PlaceTag/colLocation");
        std::string date = settings.GetOptionString(file, "PlaceTag/colDate");
        std::string gps = settings.GetOptionString(file, "PlaceTag/colGPS");
        ColLocation = location;
        ColDate = date;
        ColGPS = gps;
    } catch (const std::exception&) {
        wxMessageBox(_("Please select the correct database column names in the options dialog!"),
                     _("PlaceTag: Please edit column names"), wxOK | wxCENTRE);
    }
}

// Maps a logical name to its member and, when key is given, to its settings key. The reference
// binds to dummy when key is null, so the assignments are harmless. Any other name throws.
std::string& piPlaceTag::Column(const std::string& logicalName, const char** key)
{
    const char* dummy = nullptr;
    const char*& k = key ? *key : dummy;
    if (logicalName == "Location") {
        k = "PlaceTag/colLocation";
        return ColLocation;
    }
    if (logicalName == "Date") {
        k = "PlaceTag/colDate";
        return ColDate;
    }
    if (logicalName == "GPS") {
        k = "PlaceTag/colGPS";
        return ColGPS;
    }
    throw std::runtime_error("Unknown column name!");
}

std::string piPlaceTag::GetColumnName(const std::string& logicalName) const
{
    // Column is only read here with no key, and the result is returned by value, so the const_cast
    // changes nothing.
    return const_cast<piPlaceTag*>(this)->Column(logicalName);
}

void piPlaceTag::SetColumnName(const std::string& logicalName, const std::string& column)
{
    const char* key = nullptr;
    // If the logical name is unknown, Column throws before the member or the settings are touched.
    Column(logicalName, &key) = column;
    ISettings& settings = Settings();
    settings.SetOption(settings.GetModuleSettingsFileName(), key, column);
}

void piPlaceTag::Execute(cStomachPattern& pattern, const cImage&, std::string pictureFile)
{
    // An empty name from a failed load or from the options page stops the analysis with a
    // translated message.
    if (ColLocation.empty() || ColDate.empty() || ColGPS.empty())
        throw std::runtime_error(TranslateUtf8("Please edit the column names for PlaceTag.dll"));
    RunAnalysisDialog<DlgPlaceTag>(true, this, nullptr, pattern, pictureFile);
}

optPanel* piPlaceTag::GetOptionPanel(wxWindow* parent)
{
    // A new page on each call, parented to parent.
    return new optLocation(parent, this);
}

BP_ANALYSIS_PLUGIN_EXPORTS(piPlaceTag, Description)
