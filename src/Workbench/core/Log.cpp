#include "Log.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "Revision.h"
#include "TimeText.h"

namespace fs = std::filesystem;

int stackLogger::m_StackDepth = 0;

std::string EscapeControlCharacters(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7f) {
            escaped += c;
        } else if (c == '\n') {
            escaped += "\\n";
        } else if (c == '\r') {
            escaped += "\\r";
        } else if (c == '\t') {
            escaped += "\\t";
        } else {
            char code[5];
            std::snprintf(code, sizeof code, "\\x%02x", byte);
            escaped += code;
        }
    }
    return escaped;
}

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

// A search logs thousands of lines a second: each thread formats the time
// once a second.
std::string cLog::getTime() {
    thread_local std::time_t second = -1;
    thread_local std::string text;
    const std::time_t now = std::time(nullptr);
    if (now != second) {
        text = bp::FormatTimeText(now);
        second = now;
    }
    return text;
}

std::string cLog::EncloseComponentName(const std::string& component) {
    return "[" + (component.empty() ? std::string("General") : component) + "] ";
}

namespace {
std::string messageLine(const std::string& text, const std::string& component) {
    return "MESSAGE: " + cLog::EncloseComponentName(component) + text;
}

// Trace lines never reach the status bar.
bool forStatusBar(const std::string& component) {
    return component != "Stack" && component != "Debug";
}
}  // namespace

// The comparison's workers log a line per animal. Lines are queued under the
// lock and written in batches by one thread at a time, so that workers do
// not wait in turn for one write each; still every caller returns only once
// its own line is in the file, because the line before a crash is the one
// that tells what happened.
void cLog::Log(const std::string& line) {
    std::unique_lock<std::mutex> lock(Mutex);
    if (!File.is_open())
        return;
    // The time taken under the lock keeps lines in time order.
    writeThrough(lock, queue(getTime(), line));
}

std::uint64_t cLog::queue(const std::string& time, const std::string& line) {
    Pending += '[' + time + "] " + line + '\n';
    return ++Queued;
}

// Whoever finds no writer writes what is queued, batch by batch, until its
// own line is out, and hands over; the others wait for the batch that holds
// their line, or for their turn to write. A batch takes microseconds: a
// waiter spins that long before it sleeps, because waking a sleeping thread
// on a busy machine can take milliseconds.
void cLog::writeThrough(std::unique_lock<std::mutex>& lock, std::uint64_t line) {
    const auto done = [&] { return Written.load(std::memory_order_acquire) >= line; };
    const auto myTurn = [&] { return done() || !Writing.load(std::memory_order_acquire); };
    while (!done()) {
        if (Writing) {
            // Spinning ends without a sleep on the mutex either: a line that
            // is out needs no lock, and the turn is taken only when free.
            lock.unlock();
            const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
            for (int spin = 1;; ++spin) {
                if (done())
                    return;
                if (myTurn() && lock.try_lock())
                    break;
                if (spin % 256 == 0 && std::chrono::steady_clock::now() > until) {
                    lock.lock();
                    BatchWritten.wait(lock, myTurn);
                    break;
                }
            }
            continue;
        }
        Writing = true;
        std::string text;
        while (!done()) {
            text.clear();
            text.swap(Pending);
            const std::uint64_t last = Queued;
            lock.unlock();
            File.clear();  // one failed write must not silence every later line
            File.write(text.data(), static_cast<std::streamsize>(text.size()));
            File.flush();
            lock.lock();
            Written.store(last, std::memory_order_release);
            BatchWritten.notify_all();
        }
        Writing = false;
        if (!Pending.empty())
            BatchWritten.notify_all();
    }
}

void cLog::Messages(const std::vector<std::pair<std::string, std::string>>& messages) {
    const std::string* shown = nullptr;
    {
        std::unique_lock<std::mutex> lock(Mutex);
        if (File.is_open()) {
            const std::string time = getTime();
            std::uint64_t last = 0;
            for (const auto& [text, component] : messages)
                last = queue(time, messageLine(text, component));
            if (last != 0)
                writeThrough(lock, last);
        }
    }
    for (const auto& [text, component] : messages)
        if (forStatusBar(component))
            shown = &text;
    if (shown)
        if (auto sink = SinkForThisThread())
            sink->ShowStatus(*shown);
}

void cLog::Journal(const std::string& text) {
    std::lock_guard<std::mutex> lock(Mutex);
    std::ofstream journal(JournalPath, std::ios::out | std::ios::app);
    if (journal)
        journal << getTime() << ": " << EscapeControlCharacters(text) << '\n';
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
    Log(messageLine(text, component));
    if (!forStatusBar(component))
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
