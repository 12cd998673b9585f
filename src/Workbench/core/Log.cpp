#include "Log.h"

#include <filesystem>
#include <system_error>

#include "Revision.h"
#include "TimeText.h"

namespace fs = std::filesystem;

int stackLogger::m_StackDepth = 0;

cLog::cLog(const std::string& logFile, OpenMode mode) : MainThread(std::this_thread::get_id()) {
    fs::path path = fs::path(logFile).lexically_normal();
    LogPath = path.string();
    std::error_code ec;
    if (path.has_parent_path())
        fs::create_directories(path.parent_path(), ec);
    File.open(path, mode == OpenMode::Truncate ? std::ios::out | std::ios::trunc
                                               : std::ios::out | std::ios::app);
    JournalPath = (path.parent_path() / "journal.log").string();
    Message("F48", "");
    Message("Log Started from Git Revision: " + std::string(bp::BuildRevision()), "General");
}

cLog::~cLog() {
    try {
        Message("Destructing Log...", "");
    } catch (...) {
    }
}

std::string cLog::getTime() { return bp::NowText(); }

std::string cLog::EncloseComponentName(const std::string& component) {
    return "[" + (component.empty() ? std::string("General") : component) + "] ";
}

void cLog::Log(const std::string& line) {
    std::lock_guard<std::mutex> lock(Mutex);
    if (!File.is_open())
        return;
    File.clear();  // one failed write must not silence every later line
    File << '[' << getTime() << "] " << line << '\n';
    File.flush();
}

void cLog::Journal(const std::string& text) {
    std::lock_guard<std::mutex> lock(Mutex);
    std::ofstream journal(JournalPath, std::ios::out | std::ios::app);
    if (journal)
        journal << getTime() << ": " << text << '\n';
}

void cLog::SetSink(std::shared_ptr<ILogSink> sink) {
    std::lock_guard<std::mutex> lock(Mutex);
    Sink = std::move(sink);
}

std::shared_ptr<ILogSink> cLog::SinkForThisThread() {
    if (std::this_thread::get_id() != MainThread)
        return nullptr;
    std::lock_guard<std::mutex> lock(Mutex);
    return Sink;
}

void cLog::Message(const std::string& text, const std::string& component) {
    Log("MESSAGE: " + EncloseComponentName(component) + text);
    if (component == "Stack" || component == "Debug")
        return;
    if (auto sink = SinkForThisThread())
        sink->ShowStatus(text);
}

void cLog::Error(const std::string& text, const std::string& component) {
    Log("ERROR:   " + EncloseComponentName(component) + text);
    if (auto sink = SinkForThisThread())
        sink->ShowError(text);
}

void cLog::Warning(const std::string& text, const std::string& component) {
    Log("WARNING:  " + EncloseComponentName(component) + text);
}

stackLogger::stackLogger(const std::string& name) : Name(name) {
    ++m_StackDepth;
    if (TraceLog)
        TraceLog->Message("(" + std::to_string(m_StackDepth) + ") ----> ENTER " + Name, "Stack");
}

stackLogger::~stackLogger() {
    try {
        if (TraceLog)
            TraceLog->Message("(" + std::to_string(m_StackDepth) + ") ----> LEAVE " + Name, "Stack");
    } catch (...) {  // a tracer must never end the program from a destructor
    }
    --m_StackDepth;
}
