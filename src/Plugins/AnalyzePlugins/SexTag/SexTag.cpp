// The SexTag library: age class and sex as one code, its dialog and exports.

#include <wx/msgdlg.h>

#include "AnalysisPlugin.h"
#include "StomachPattern.h"

namespace {

// Positional AnalysisIdentity fields for SexTag.
const AnalysisIdentity TheIdentity = {
    "SexTag",
    "SexTag.dll",
    "Analysis plugin that lets user select the gender of an animal.\nUses wxWidgets-2.8.3",
    "Set age and gender",
    "Please exit the dialog with the OK-Button!",
    true,
    "Plugin SexTag",
    "Short help for plugin SexTag",
    "Help/SexTag Manual.pdf",
    "This dialog lets you select the gender and age of the shown animal. It will be saved in the external "
    "database.\nClick on the appropriate gender and age and select OK.",
    "Help/SexTag Manual.pdf",
    true,
};

// _className names piSexTag, the class given to BP_ANALYSIS_PLUGIN_EXPORTS below.
const char* const Description =
    "name = \"SexTag\"\n"
    "description = \"Analysis plugin that lets user select the gender of an animal.\\nUses wxWidgets-2.8.3\"\n"
    "version = \"v2.0\"\n"
    "filename = \"SexTag.dll\"\n"
    "\n"
    "_className = 'piSexTag'\n"
    "_piType = 'AnalysisPlugin'\n";

// The stored code is the item's index.
const char* const Items[] = {"Not set", "Juvenile", "Subadult", "Adult", "Adult male", "Adult female", "Larva"};

}  // namespace

// Stores one code per pattern in the column named by the key SexTag/Column, preset "Altersstufe".
// The texts are the prompt, the invalid-name error and the error when no column is set.
class piSexTag : public cOneColumnPlugin {
public:
    explicit piSexTag(IApp* app)
        : cOneColumnPlugin(app, TheIdentity, "SexTag/Column", "Altersstufe",
                           "The plugin SexTag could not find an entry for the column name of the gender of an "
                           "animal.\nPlease enter a name for the column where the gender should be saved:\n",
                           "Invalid column name!", "Could not find a column for gender of animal!")
    {
    }

    void Execute(cStomachPattern& pattern, const cImage& image, std::string pictureFile) override;
};

// Offers the seven Items; the count 7 passed to the base must match that array.
class DlgSexTag : public cChoiceDialog {
public:
    // The parent window is not used.
    DlgSexTag(piSexTag* plugin, wxWindow*, cStomachPattern& pattern, const std::string& pictureFile)
        : cChoiceDialog(plugin, pattern, pictureFile, "Age and gender", Items, 7)
    {
    }

protected:
    // Selection 0 ("Not set") needs a Yes first; otherwise false is returned and code is left
    // unset. Any other index is the code itself, so "Adult female" is stored as 5.
    bool CodeForSelection(int selection, int& code) override
    {
        if (selection == 0 && wxMessageBox(_("Gender has not been set. Keep as \"Not Set\" in database?"),
                                           _("Gender not set"), wxYES_NO | wxICON_QUESTION, this) != wxYES)
            return false;
        code = selection;
        return true;
    }
};

void piSexTag::Execute(cStomachPattern& pattern, const cImage&, std::string pictureFile)
{
    // The image is not used; the dialog works on the picture file.
    RunAnalysisDialog<DlgSexTag>(true, this, nullptr, pattern, pictureFile);
}

BP_ANALYSIS_PLUGIN_EXPORTS(piSexTag, Description)
