#pragma once
// The program's log and journal. The log is a text file of time-stamped
// messages, errors and warnings; the journal, "journal.log" beside it, records
// the user's actions across runs and is only ever appended to. Both may be
// written from any thread; one mutex keeps every line whole.
//
// The core shows nothing itself: messages for the status bar and errors for
// the error box go to a sink that the program installs.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ILog.h"

// What the program shows beside the log file. Called on the main thread (the
// thread that created the log) only, with no lock of the log held.
class ILogSink {
public:
    virtual ~ILogSink() = default;
    // A message for the status bar; the sink drops it while no event loop runs.
    virtual void ShowStatus(const std::string& text) = 0;
    // An error for the error box.
    virtual void ShowError(const std::string& text) = 0;
};

// One journal line stays one line: control characters (a file name may hold a
// newline) become visible escapes ("\n", "\x1b"), so that no text forges
// further lines.
std::string EscapeControlCharacters(const std::string& text);

class cLog : public ILog {
public:
    // Truncate empties the log file, as each start of a program does; Append
    // keeps what is there (a run that must not disturb another one's log).
    enum class OpenMode { Truncate, Append };

    // The path is normalised lexically and its folder created first (".." of
    // a folder that does not exist yet would not resolve). A log file that
    // cannot be opened drops its lines silently.
    explicit cLog(const std::string& logFile, OpenMode mode = OpenMode::Truncate);
    ~cLog() override;
    cLog(const cLog&) = delete;
    cLog& operator=(const cLog&) = delete;

    void Journal(const std::string& text) override;
    void Message(const std::string& text, const std::string& component) override;
    void Error(const std::string& text, const std::string& component) override;
    void Warning(const std::string& text, const std::string& component) override;

    void SetSink(std::shared_ptr<ILogSink> sink);

    // Writes one time-stamped line; it is in the file when the call returns.
    void Log(const std::string& line);
    // Messages (text, component) written in one go, in order, as Message
    // writes them; the status bar gets the last one that it would show,
    // which is what it shows after each of them in turn.
    void Messages(const std::vector<std::pair<std::string, std::string>>& messages);
    static std::string getTime();
    static std::string EncloseComponentName(const std::string& component);

    const std::string& GetLogPath() const { return LogPath; }
    const std::string& GetJournalPath() const { return JournalPath; }

private:
    std::shared_ptr<ILogSink> SinkForThisThread();
    // Adds the time-stamped line to the lines waiting to be written and
    // returns its number; Mutex held.
    std::uint64_t queue(const std::string& time, const std::string& line);
    // Returns once the line of that number is written and flushed; Mutex held.
    void writeThrough(std::unique_lock<std::mutex>& lock, std::uint64_t line);

    std::mutex Mutex;
    std::condition_variable BatchWritten;
    std::ofstream File;  // written only by the thread that set Writing
    std::string Pending;
    std::uint64_t Queued = 0;   // lines queued so far
    std::atomic<std::uint64_t> Written{0};  // of those, the first lines that are in the file
    std::atomic<bool> Writing{false};  // set and cleared under Mutex
    std::string LogPath;
    std::string JournalPath;
    std::thread::id MainThread;
    std::shared_ptr<ILogSink> Sink;
};

// A log that writes nowhere: for an instance that must not touch the running
// one's log, and for windows without an application object.
class cSilentLog : public ILog {
public:
    void Journal(const std::string&) override {}
    void Message(const std::string&, const std::string&) override {}
    void Error(const std::string&, const std::string&) override {}
    void Warning(const std::string&, const std::string&) override {}
};

// Logs "(depth) ----> ENTER name" when a scope is entered and the matching
// LEAVE line when it is left, under the component "Stack". Main thread only.
class stackLogger {
public:
    explicit stackLogger(const std::string& name);
    ~stackLogger();
    stackLogger(const stackLogger&) = delete;
    stackLogger& operator=(const stackLogger&) = delete;

    // The log the tracers write to; none (the default) writes nothing but
    // still counts the depth.
    static void SetLog(ILog* log) { TraceLog = log; }

    static int m_StackDepth;

private:
    inline static ILog* TraceLog = nullptr;
    std::string Name;
};
