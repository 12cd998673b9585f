#pragma once
// Help dialog of plugins and connectors: a headline, a wrapped help text and,
// when a manual exists, a button that opens it.

#include <string>

#include <wx/dialog.h>

class wxStaticText;
class wxButton;

class wxDlgShowHelp : public wxDialog {
public:
    enum { ID_SHOW_MANUAL = 1000 };

    wxDlgShowHelp(wxWindow* parent, const std::string& name, const std::string& title,
                  const std::string& helpText, const std::string& manualFile);
    // The texts are converted from wxString as UTF-8.
    wxDlgShowHelp(wxWindow* parent, const wxString& name, const wxString& title,
                  const wxString& helpText, const wxString& manualFile);
    ~wxDlgShowHelp() override;

    void Create(const std::string& name, const std::string& title, const std::string& helpText,
                const std::string& manualFile);
    void SetupUI();

    void SetHelpText(const std::string& text);
    std::string GetHelpText() const;
    void SetManualFile(const std::string& file);
    std::string GetManualFile() const;

    wxButton* GetManualButton() const { return ManualButton; }
    wxStaticText* GetTitleControl() const { return TitleText; }
    wxStaticText* GetHelpTextControl() const { return HelpText; }

    void OnShowManual(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

private:
    wxStaticText* HelpText = nullptr;
    wxStaticText* TitleText = nullptr;
    wxButton* ManualButton = nullptr;
    wxButton* OkButton = nullptr;
    std::string ManualFile;
};
