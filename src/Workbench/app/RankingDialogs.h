#pragma once
// The windows around the core's ranking and self check: the application-modal
// progress dialog that keeps the program's events flowing while the workers
// run (GTK's joinable-thread wait would freeze it), the self check's two
// questions, and the boxes that report how a run ended.

#include <memory>
#include <string>
#include <vector>

#include "Ranking.h"

class cSelfCheck;
class wxProgressDialog;
class wxWindow;

class cProgressDialogAdapter : public IRankingProgress {
public:
    // title and message are source texts, translated here. style: the
    // dialog's flags, by default those of the ranking's dialog.
    cProgressDialogAdapter(wxWindow* parent, const char* title, const char* message, int maximum, long style = -1);
    ~cProgressDialogAdapter() override;

    // Moves the bar to done and handles pending events.
    void Waiting(int done) override;

    int GetValue() const;
    int GetUpdates() const { return Updates; }

private:
    std::unique_ptr<wxProgressDialog> Dialog;
    int Maximum;
    int Updates = 0;
};

// The ranking under "Process runs..." / "Searching Database..." (animals:
// the number of stored animals, the bar's maximum); tells the user how many
// animals an error left out.
std::vector<PatternID> RankWithProgress(cRanking& ranking, const cStomachPattern& pattern, unsigned maxCount,
                                        int threadSetting, wxWindow* parent, int animals);

// The whole self check as the user starts it: the two questions, the
// selection loaded once under "Selfcheck" / "Loading patterns...", the run
// under "Self check" / "Comparing...", and "The test has ended!". An error
// is logged ("F16") and shown as "Error in self check:\n..."; the selection
// is given back however the check ends.
void RunSelfCheckWithDialogs(cSelfCheck& check, const std::string& exportFile, wxWindow* parent, ILog* log);
