// The SizeTag library: the plugin object and its two exports.

#include "SizeTag.h"

#include "DlgSizeTag.h"

namespace {

// Positional AnalysisIdentity fields for SizeTag. The fifth field is null, so a close request is
// ignored without a message.
const AnalysisIdentity TheIdentity = {
    "SizeTag",
    "SizeTag.dll",
    "Analysis plugin that lets user measure the length of an animal.\nUses wxWidgets-2.8.3",
    "Measuring length of animal",
    nullptr,  // a close request is ignored without a word
    true,
    "Plugin SizeTag",
    "Short help for plugin SizeTag",
    "Help/SizeTag Manual.pdf",
    "This dialog lets you measure the length of the shown animal. the length will be saved in the external "
    "database.\n1) Select the reference length by clicking and pulling the mouse on a known length, e.g. a ruler "
    "in the photo.\n2) Put the length of your reference length to the field on the right.\n3) Click on the animal "
    "to add points that follow the body of the animal. The current length is displayed on the right.\n4) When you "
    "are done measuring select OK.",
    "Help/SizeTag Handbuch.pdf",
    false,
};

// _className names piSizeTag, the class given to BP_ANALYSIS_PLUGIN_EXPORTS below.
const char* const Description =
    "name = \"SizeTag\"\n"
    "description = \"Analysis plugin that lets user measure the length of an animal.\\nUses wxWidgets-2.8.3\"\n"
    "version = \"v2.0\"\n"
    "filename = \"SizeTag.dll\"\n"
    "\n"
    "_className = 'piSizeTag'\n"
    "_piType = 'AnalysisPlugin'\n";

}  // namespace

// Uses the key SizeTag/Column with the preset "KRL_cm". The texts are the prompt, the invalid-name
// error and the error when no column is set; the dialog stores its length in this column.
piSizeTag::piSizeTag(IApp* app)
    : cOneColumnPlugin(app, TheIdentity, "SizeTag/Column", "KRL_cm",
                       "The plugin SizeTag could not find an entry for the column name of the length of an "
                       "animal.\nPlease enter a name for the column where the length should be saved:\n",
                       "Invalild column name!", "Could not find a column name for the length of the animal!")
{
}

// The image argument is unused; DlgSizeTag loads and measures the picture file.
void piSizeTag::Execute(cStomachPattern& pattern, const cImage&, std::string pictureFile)
{
    // No handler here: an error goes on to the host, which shows it.
    RunAnalysisDialog<DlgSizeTag>(false, this, nullptr, pattern, pictureFile);
}

// Exports piSizeTag together with its Description text.
BP_ANALYSIS_PLUGIN_EXPORTS(piSizeTag, Description)
