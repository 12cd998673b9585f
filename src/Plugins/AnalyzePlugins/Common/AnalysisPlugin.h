#pragma once
// What the four analysis plugins share: their identity texts, the plugin
// object's IPlugin side, the column prompt, the dialog frame around the
// photograph (Help, OK and the close rule) and the one-column options page.

#include <string>

#include <wx/dialog.h>

#include "ColumnSetting.h"
#include "IAnalysisPlugin.h"
#include "optColumns.h"
#include "optPanel.h"

class IApp;
class cStomachPattern;
class ISettings;
class wxBoxSizer;
class wxRadioBox;
class wxCloseEvent;
class wxSizer;
class wxTextCtrl;
class wxZoomedPicWidget;

// The fixed texts of one plugin (source texts; looked up where used).
struct AnalysisIdentity {
    const char* Name;
    const char* FileName;
    const char* Description;
    const char* DialogTitle;
    const char* CloseText;        // null: a close request is ignored silently
    bool FixedFrame;              // caption, minimise, maximise and resizable border only
    const char* HelpName;
    const char* HelpTitle;
    const char* HelpManual;       // opened from the help dialog
    const char* HelpText;
    const char* ManualFile;       // opened by DisplayHelp
    bool ManualTranslated;        // whether DisplayHelp looks ManualFile up
};

// The IPlugin operations from the identity; the host object is not owned.
class cAnalysisPluginBase : public IAnalysisPlugin {
public:
    cAnalysisPluginBase(IApp* app, const AnalysisIdentity& identity);

    std::string GetName() const override;
    std::string GetVersion() const override;
    std::string GetDescription() const override;
    std::string GetFileName() const override;
    void DisplayHelp() const override;
    void Shutdown() override;

    const AnalysisIdentity& Identity() const { return Ident; }
    // The host's settings; throws when the host has none.
    ISettings& Settings() const;

protected:
    IApp* App;

private:
    const AnalysisIdentity& Ident;
};

// A plugin with one column, read (and asked for) when it is created.
class cOneColumnPlugin : public cAnalysisPluginBase {
public:
    cOneColumnPlugin(IApp* app, const AnalysisIdentity& identity, const char* key, const char* preset,
                     const char* prompt, const char* emptyText, const char* missingText);

    std::string GetColumnName() const { return Column; }
    void SetColumnName(const std::string& name);
    optPanel* GetOptionPanel(wxWindow* parent) override;

private:
    std::string Key;
    std::string Column;
};

// The text-entry box that asks for a missing column name.
bool AskColumnNameBox(const ColumnPrompt& prompt, std::string& answer);

// The shared dialog frame. A derived dialog creates its picture widget and
// controls, hands them to BuildFrame, binds its OK and loads the picture.
class cAnalysisDialog : public wxDialog {
public:
    cAnalysisDialog(wxWindow* parent, const AnalysisIdentity& identity, const std::string& pictureFile);

protected:
    // Left: the picture over its path; right: the controls, a stretching
    // space, Help and OK.
    void BuildFrame(wxZoomedPicWidget* picture, wxSizer* controls);
    // Throws when the photograph cannot be loaded.
    void LoadPicture();

    void OnHelp(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    const AnalysisIdentity& Identity;
    std::string PictureFile;
    wxZoomedPicWidget* Picture = nullptr;
};

// A dialog whose controls are one radio box of choices (one column); OK
// stores the code of the choice under the plugin's column.
class cChoiceDialog : public cAnalysisDialog {
public:
    cChoiceDialog(cOneColumnPlugin* plugin, cStomachPattern& pattern, const std::string& pictureFile,
                  const char* label, const char* const* items, int count);
    int GetSelection() const;

protected:
    // The code to store for the selected item; false keeps the dialog open.
    virtual bool CodeForSelection(int selection, int& code) = 0;

private:
    void OnOK(wxCommandEvent& event);

    cOneColumnPlugin* Plugin;
    cStomachPattern& Pattern;
    wxRadioBox* Choice = nullptr;
};

// Runs a plugin's dialog modally; with catchErrors an exception is shown in
// the box "Error!" instead of leaving.
template <typename Dialog, typename... Args>
void RunAnalysisDialog(bool catchErrors, Args&&... args);

// The options page of a one-column plugin.
class optOneColumn : public optPanel, public IColumnPage {
public:
    optOneColumn(wxWindow* parent, cOneColumnPlugin* plugin);
    bool SaveSettings() override;
    std::vector<ColumnUse> ColumnUses() const override;

private:
    cOneColumnPlugin* Plugin;
    wxTextCtrl* ColumnField = nullptr;
};

// The library's two exports with C linkage: the factory and the description.
#define BP_ANALYSIS_PLUGIN_EXPORTS(PluginClass, description)      \
    extern "C" BP_VISIBLE IAnalysisPlugin* GetPlugin(IApp* app)   \
    {                                                             \
        return new PluginClass(app);                              \
    }                                                             \
    extern "C" BP_VISIBLE const char* GetPluginDescription()      \
    {                                                             \
        return description;                                       \
    }

// Shows text in the box "Error!".
void ShowPluginError(const std::string& text);
// Conversions as UTF-8 (never through the locale).
wxString FromUtf8(const std::string& text);
std::string ToUtf8(const wxString& text);

template <typename Dialog, typename... Args>
void RunAnalysisDialog(bool catchErrors, Args&&... args)
{
    if (!catchErrors) {
        Dialog dialog(std::forward<Args>(args)...);
        dialog.ShowModal();
        return;
    }
    try {
        Dialog dialog(std::forward<Args>(args)...);
        dialog.ShowModal();
    } catch (const std::exception& e) {
        ShowPluginError(e.what());
    }
}
