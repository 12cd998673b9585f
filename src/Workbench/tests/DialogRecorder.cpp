// Preloaded into the real program by its test (LD_PRELOAD): appends the
// caption and text of every modal dialog to the file that BP_DIALOG_RECORD
// names, one line each ("caption | text", line breaks as "\n"), and lets the
// dialog show as usual, so that the test reads what the user was told.

#include <cstdlib>
#include <fstream>
#include <string>

#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

namespace {

std::string OneLine(const wxString& text)
{
    std::string line;
    for (char c : text.utf8_string())
        line += c == '\n' ? std::string("\\n") : std::string(1, c);
    return line;
}

class DialogRecorder : public wxModalDialogHook {
public:
    DialogRecorder() { Register(); }
    ~DialogRecorder() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        const char* file = std::getenv("BP_DIALOG_RECORD");
        if (!file)
            return wxID_NONE;
        wxString text;
        if (auto* box = dynamic_cast<wxMessageDialogBase*>(dialog))
            text = box->GetMessage();
        else if (auto* folder = dynamic_cast<wxDirDialogBase*>(dialog))
            text = folder->GetMessage();
        else if (auto* chooser = dynamic_cast<wxFileDialogBase*>(dialog))
            text = chooser->GetMessage();
        std::ofstream(file, std::ios::app) << OneLine(dialog->GetTitle()) << " | " << OneLine(text) << "\n";
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

DialogRecorder recorder;

}  // namespace
