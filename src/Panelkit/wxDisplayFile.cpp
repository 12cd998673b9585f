#include "wxDisplayFile.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include "TranslatedFormat.h"
#include "exceptions.h"

extern char** environ;

namespace {

bool DefaultLauncher(const std::vector<std::string>& argv)
{
    return LaunchProgram(argv);
}

ProgramLauncher& CurrentLauncher()
{
    static ProgramLauncher launcher = DefaultLauncher;
    return launcher;
}

enum class Outcome { Failed, Succeeded, StillRunning };

// Waits up to `limit` for the program to end. On the main thread the windows
// keep painting meanwhile; clicks and keys wait until it is decided, so
// nothing starts a second opener in the meantime.
Outcome AwaitExit(pid_t pid, std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    wxEventLoopBase* loop = wxThread::IsMain() ? wxEventLoopBase::GetActive() : nullptr;
    std::optional<wxBusyCursor> busy;
    if (loop)
        busy.emplace();
    for (;;) {
        int status = 0;
        const pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid)
            return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? Outcome::Succeeded : Outcome::Failed;
        if (r < 0 && errno != EINTR)
            return Outcome::Succeeded;  // reaped elsewhere: nothing seen against it
        if (std::chrono::steady_clock::now() >= deadline)
            return Outcome::StillRunning;
        if (loop)
            loop->YieldFor(wxEVT_CATEGORY_UI);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

ProgramLauncher SetDocumentLauncher(ProgramLauncher launcher)
{
    return std::exchange(CurrentLauncher(), launcher ? std::move(launcher) : ProgramLauncher(DefaultLauncher));
}

bool LaunchProgram(const std::vector<std::string>& argv, std::chrono::milliseconds verdictTime)
{
    if (argv.empty() || argv[0].empty())
        return false;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // The viewer may outlive us: it must not keep our files (the database's
    // directory lock among them) open.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0)
        return false;
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    const Outcome outcome = AwaitExit(pid, verdictTime);
    if (outcome != Outcome::StillRunning)
        return outcome == Outcome::Succeeded;
    // The opener may live on as the viewer: reap it without blocking the caller.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

void wxDisplayFile(const std::string& file)
{
    wxFileName name(wxString::FromUTF8(file));
    name.Normalize(wxPATH_NORM_ENV_VARS | wxPATH_NORM_DOTS | wxPATH_NORM_TILDE |
                   wxPATH_NORM_ABSOLUTE | wxPATH_NORM_LONG | wxPATH_NORM_SHORTCUT);
    const std::string full = name.GetFullPath().utf8_string();

    std::error_code ec;
    if (file.empty() || !std::filesystem::exists(full, ec))
        throw file_not_found(file);

    if (!CurrentLauncher()({"xdg-open", full})) {
        throw std::runtime_error(
            FormatTranslated("File %s cannot be opened!", wxString::FromUTF8(file)).utf8_string());
    }
}
