/*
 * Connects the ranking and self-check core to wx dialogs. cProgressDialogAdapter owns a
 * wxProgressDialog and is handed to the core as its IRankingProgress. Each Waiting call moves the
 * bar, counts the update and lets pending events run. RankWithProgress and RunSelfCheckWithDialogs
 * put each adapter in its own block, so its dialog is gone before any message box opens. All
 * source texts pass through bp::TranslateText before display.
 */
#include "RankingDialogs.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/progdlg.h>
#include <wx/textdlg.h>
#include <wx/thread.h>

#include "ILog.h"
#include "SelfCheck.h"
#include "Translation.h"

namespace {

// Translation works on UTF-8 source texts and returns UTF-8, converted here to wxString.
wxString tr(const char* source) {
    return wxString::FromUTF8(bp::TranslateText(source));
}

int processorCount() {
    // wxThread::GetCPUCount returns -1 when the count is unknown; the core always receives at
    // least 1.
    return std::max(1, wxThread::GetCPUCount());
}

}  // namespace

// A zero or negative maximum, such as an empty selection, becomes 1, so the dialog always has a
// positive range; style -1 selects the ranking's default flags.
cProgressDialogAdapter::cProgressDialogAdapter(wxWindow* parent, const char* title, const char* message,
                                               int maximum, long style)
    : Dialog(std::make_unique<wxProgressDialog>(
          tr(title), tr(message), std::max(1, maximum), parent,
          style != -1 ? style
                      : wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_ELAPSED_TIME | wxPD_ESTIMATED_TIME | wxPD_SMOOTH |
                            wxPD_REMAINING_TIME)),
      Maximum(std::max(1, maximum)) {}

cProgressDialogAdapter::~cProgressDialogAdapter() = default;

void cProgressDialogAdapter::Waiting(int done) {
    // The maximum would hide the dialog before the call ends.
    Dialog->Update(std::min(done, Maximum - 1), wxString());
    ++Updates;
    // Yield(true) returns quietly when a yield is already running, which nested progress calls
    // would otherwise trigger.
    if (wxTheApp)
        wxTheApp->Yield(true);
}

int cProgressDialogAdapter::GetValue() const {
    return Dialog->GetValue();
}

std::vector<PatternID> RankWithProgress(cRanking& ranking, const cStomachPattern& pattern, unsigned maxCount,
                                        int threadSetting, wxWindow* parent, int animals) {
    std::vector<PatternID> best;
    {
        // Scoped so the progress dialog is destroyed before the warning box below can appear.
        cProgressDialogAdapter progress(parent, "Process runs...", "Searching Database...", animals);
        best = ranking.GetMostSimiliar(pattern, maxCount, threadSetting, processorCount(), &progress);
    }
    // Read after the ranking returns; any skipped animal triggers the warning, while the found IDs
    // are still returned.
    if (ranking.GetLastSkipped() > 0)
        wxMessageBox(wxString::FromUTF8(bp::FormatTranslated(
                         "%s animals could not be compared and are missing from the ranking (see the log).",
                         std::to_string(ranking.GetLastSkipped()))),
                     tr("Comparison incomplete"), wxOK | wxICON_WARNING, parent);
    return best;
}

void RunSelfCheckWithDialogs(cSelfCheck& check, const std::string& exportFile, wxWindow* parent, ILog* log) {
    try {
        // "-1" is the preset answer and, as the question says, means all; the parsed values go
        // unchanged to CheckSelected.
        const int first = ParseWholeNumber(
            wxGetTextFromUser(tr("Up to which picture should be database be checked? (-1 = all)"),
                              tr("How many anymals?"), "-1")
                .utf8_string());
        const int second = ParseWholeNumber(
            wxGetTextFromUser(tr("Against how many individuals should every pattern be compared? (-1 = all)"),
                              tr("How large database"), "-1")
                .utf8_string());
        // Releases the selection on every exit, exceptions included; on the normal path it runs
        // again after the explicit release below.
        struct Selection {
            cSelfCheck& check;
            ~Selection() { check.ReleaseSelection(); }
        } selection{check};
        std::vector<unsigned> toCheck;
        {
            const std::vector<unsigned> listed = check.ListAnimals(first);
            cProgressDialogAdapter loading(parent, "Selfcheck", "Loading patterns...", static_cast<int>(listed.size()),
                                           wxPD_APP_MODAL | wxPD_AUTO_HIDE | wxPD_SMOOTH);
            // The listed IDs are loaded under their own dialog, whose maximum is the list's
            // length; only the returned IDs are compared.
            toCheck = check.GetAnimalsToCheck(listed, &loading);
        }
        {
            cProgressDialogAdapter progress(parent, "Self check", "Comparing...", static_cast<int>(toCheck.size()));
            check.CheckSelected(toCheck, first, second, exportFile, processorCount(), &progress);
        }
        // Released before the closing boxes, so the loaded selection is not held while the user
        // reads them.
        check.ReleaseSelection();
        if (check.GetLastSkipped() > 0)
            wxMessageBox(wxString::FromUTF8(bp::FormatTranslated(
                             "%s animals could not be checked and are missing from the export (see the log).",
                             std::to_string(check.GetLastSkipped()))),
                         tr("Self check incomplete"), wxOK | wxICON_WARNING, parent);
        wxMessageBox(tr("The test has ended!"), wxMessageBoxCaptionStr, wxOK | wxCENTRE);
    } catch (const std::exception& e) {
        if (log)
            log->Message("F16", "");
        wxLogError("%s", wxString::FromUTF8(SelfCheckErrorText(e.what())));
    }
}
