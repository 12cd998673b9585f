// The VitalTag library: unwounded, wounded or dead, its dialog and exports.

#include "AnalysisPlugin.h"
#include "StomachPattern.h"

namespace {

// The plugin's identity: its names, its texts, its help file and two flags, handed to the base
// class.
const AnalysisIdentity TheIdentity = {
    "VitalTag",
    "VitalTag.dll",
    "Analysis plugin that lets user select wether an animal is alive, injured or dead.\nUses wxWidgets-2.8.3",
    "Set State of animal",
    "Please close the dialog with the OK-Button!",
    true,
    "Plugin VitalTag",
    "Show help for plugin VitalTag",
    "Help/VitalTag Manual.pdf",
    "This dialog lets you choose the state of the shown animal. It will be saved in the external database.\n"
    "Choose a suitable state and select OK.",
    "Help/VitalTag Manual.pdf",
    true,
};

// Key-value text describing the plugin; the export macro at the end receives it.
const char* const Description =
    "name = \"VitalTag\"\n"
    "description = \"Analysis plugin that lets user select wether an animal is alive, injured or "
    "dead.\\nUses wxWidgets-2.8.3\"\n"
    "version = \"v2.0\"\n"
    "filename = \"VitalTag.dll\"\n"
    "\n"
    "_className = 'piVitalTag'\n"
    "_piType = 'AnalysisPlugin'\n";

// The stored code is the item's index plus one.
const char* const Items[] = {"Unwounded", "Wounded", "Dead"};

}  // namespace

// Asks for one state of the animal and stores its code in one column.
class piVitalTag : public cOneColumnPlugin {
public:
    // Passes "VitalTag/Column", "Zustand" and texts that ask for a column name, or report a bad or
    // missing one.
    explicit piVitalTag(IApp* app)
        : cOneColumnPlugin(app, TheIdentity, "VitalTag/Column", "Zustand",
                           "The plugin VitalTag could not find an entry for the column name of the state of an "
                           "animal.\nPlease enter a name for the column where the state should be saved:\n",
                           "Invalid column name!", "Could not find a column for state of animal!")
    {
    }

    void Execute(cStomachPattern& pattern, const cImage& image, std::string pictureFile) override;
};

class DlgVitalTag : public cChoiceDialog {
public:
    // Offers the three Items under "State"; the count 3 must match the array.
    DlgVitalTag(piVitalTag* plugin, wxWindow*, cStomachPattern& pattern, const std::string& pictureFile)
        : cChoiceDialog(plugin, pattern, pictureFile, "State", Items, 3)
    {
    }

protected:
    bool CodeForSelection(int selection, int& code) override
    {
        // Example: "Wounded" is selection 1, so code 2 is stored.
        code = selection + 1;
        return true;
    }
};

void piVitalTag::Execute(cStomachPattern& pattern, const cImage&, std::string pictureFile)
{
    // The image is not used; only the pattern and the picture file reach the dialog.
    RunAnalysisDialog<DlgVitalTag>(true, this, nullptr, pattern, pictureFile);
}

// Exports the plugin class together with Description.
BP_ANALYSIS_PLUGIN_EXPORTS(piVitalTag, Description)
