/*
 * Tests cLog: the layout of log and journal lines, whole lines from many threads, a line that is
 * in the file as soon as the call returns, one journal shared by several logs and never truncated,
 * escaping in journal lines, append mode, what reaches the status sink, batched Messages,
 * stackLogger nesting and a log file that cannot be opened. Lines reads a file back, RecordingSink
 * records what the log shows, and LogTest gives each test a scratch folder, Root.
 */
#include "Log.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "TempFolder.h"

namespace fs = std::filesystem;

namespace {

// A missing file gives an empty vector: the stream fails and getline never yields a line.
std::vector<std::string> Lines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

struct RecordingSink : ILogSink {
    std::vector<std::string> status, errors;
    void ShowStatus(const std::string& text) override { status.push_back(text); }
    void ShowError(const std::string& text) override { errors.push_back(text); }
};

class LogTest : public ::testing::Test {
protected:
    testsupport::TempFolder Scratch{"log"};
    // Members are built in declaration order, so Scratch exists before Root refers to its path.
    const fs::path& Root = Scratch.path();
};

// A bracketed year, three-letter month, day and time plus a space: 23 characters, which is why log
// lines are cut with substr(23); journal lines have no brackets but a colon, so they are 22
// characters and cut with substr(22).
const std::string kTime = R"(\[\d{4}-[A-Z][a-z]{2}-\d{2} \d{2}:\d{2}:\d{2}\] )";

}  // namespace

TEST_F(LogTest, LineFormats) {
    // The common data folder does not exist yet: its ".." must still work.
    const fs::path file = Root / "home" / "CmnData" / ".." / "Bellyprint.log";
    {
        // The path runs through ".." in a folder that does not exist; GetLogPath gives it back
        // resolved.
        cLog log(file.string());
        EXPECT_EQ(log.GetLogPath(), (Root / "home" / "Bellyprint.log").string());
        log.Message("m", "");
        log.Message("g", "General");
        log.Error("e", "Main");
        log.Warning("w", "");
        log.Message("two\nlines", "X");
        log.Journal("picture saved");
    }
    const auto lines = Lines(Root / "home" / "Bellyprint.log");
    // Nine lines: two start lines, six from the five messages (one spans two lines) and the
    // closing line; the journal entry is not among them.
    ASSERT_EQ(lines.size(), 9u);
    EXPECT_TRUE(std::regex_match(lines[0], std::regex(kTime + R"(MESSAGE: \[General\] F48)"))) << lines[0];
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(kTime + R"(MESSAGE: \[General\] Log Started from Git Revision: [0-9a-f]{40})")))
        << lines[1];
    // An empty component becomes General; ERROR and WARNING get three and two spaces after the
    // colon.
    const char* const rest[] = {"MESSAGE: [General] m", "MESSAGE: [General] g", "ERROR:   [Main] e",
                                "WARNING:  [General] w", "MESSAGE: [X] two", "lines",
                                "MESSAGE: [General] Destructing Log..."};
    for (std::size_t i = 0; i < std::size(rest); ++i) {
        const std::string& line = lines[i + 2];
        // Index 5 is the continuation of "two\nlines", which has no time prefix, so it is compared
        // whole.
        if (i == 5)
            EXPECT_EQ(line, rest[i]);
        else
            EXPECT_EQ(line.substr(23), rest[i]) << line;
    }
    // The journal lies beside the log in the resolved folder.
    const auto journal = Lines(Root / "home" / "journal.log");
    ASSERT_EQ(journal.size(), 1u);
    EXPECT_TRUE(std::regex_match(journal[0],
                                 std::regex(R"(\d{4}-[A-Z][a-z]{2}-\d{2} \d{2}:\d{2}:\d{2}: picture saved)")))
        << journal[0];
}

TEST_F(LogTest, ThreadsWriteWholeLines) {
    const fs::path file = Root / "Bellyprint.log";
    {
        // Eight threads write 1000 lines each: every hundredth (10 per thread) to the journal, the
        // rest as warnings.
        cLog log(file.string());
        std::vector<std::thread> workers;
        for (int t = 0; t < 8; ++t)
            workers.emplace_back([&log, t] {
                for (int i = 0; i < 1000; ++i) {
                    const std::string text = "thread " + std::to_string(t) + " line " + std::to_string(i);
                    if (i % 100 == 0)
                        log.Journal(text);
                    else
                        log.Warning(text, "W");
                }
            });
        for (auto& w : workers)
            w.join();
    }
    const std::regex logLine(kTime + R"(WARNING:  \[W\] thread (\d) line (\d+))");
    std::set<std::string> seen;
    std::map<std::string, int> lastOfThread;
    for (const auto& line : Lines(file)) {
        std::smatch m;
        // Lines that are no warning must be the log's own General lines, its start and closing
        // lines.
        if (std::regex_match(line, m, logLine)) {
            seen.insert(m[1].str() + "/" + m[2].str());
            // each thread's lines stay in the order it wrote them
            const int i = std::stoi(m[2].str());
            // emplace stores -1 only for a thread's first line, so that line just has to exceed
            // -1; later ones must exceed the index seen before.
            EXPECT_GT(i, lastOfThread.emplace(m[1].str(), -1).first->second) << line;
            lastOfThread[m[1].str()] = i;
        } else
            EXPECT_NE(line.find("MESSAGE: [General] "), std::string::npos) << line;
    }
    const std::regex journalLine(R"(\d{4}-[A-Z][a-z]{2}-\d{2} \d{2}:\d{2}:\d{2}: thread (\d) line (\d+))");
    for (const auto& line : Lines(Root / "journal.log")) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(line, m, journalLine)) << line;
        seen.insert(m[1].str() + "/" + m[2].str());
    }
    // 7920 warnings plus 80 journal lines; the set counts each thread and index once, so 8000
    // means none was lost or cut.
    EXPECT_EQ(seen.size(), 8000u);
}

// The line logged just before a crash is the one that tells what happened:
// a caller killed as soon as the call returns, while another thread keeps
// the file busy, still finds it in the file. The file is a pipe that this
// process reads, so the other thread's long line holds the writing for as
// long as it wants.
TEST_F(LogTest, ALineIsInTheFileWhenTheCallReturns) {
    // Runs once with Message and once with Messages.
    for (const bool batch : {false, true}) {
        SCOPED_TRACE(batch ? "Messages" : "Message");
        const fs::path fifo = Root / (batch ? "batch.log" : "single.log");
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        // Through this pipe the parent tells the child when the long line has started to arrive.
        int go[2];
        ASSERT_EQ(::pipe(go), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(go[1]);
            cLog log(fifo.string());
            // More than a pipe holds: its writer waits for the reader.
            std::thread busy([&log] { log.Message(std::string(4 << 20, 'x'), "Busy"); });
            char c;
            // The child logs B-LINE only after the parent's signal, so the busy thread is then in
            // the middle of its write.
            if (::read(go[0], &c, 1) != 1)
                ::_exit(1);
            if (batch)
                log.Messages({{"B-LINE", ""}});
            else
                log.Message("B-LINE", "");
            ::kill(::getpid(), SIGKILL);
            ::_exit(1);
        }
        ::close(go[0]);
        const int in = ::open(fifo.c_str(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(in, 0);
        std::string text;
        bool told = false;
        char buf[65536];
        for (;;) {
            pollfd p{in, POLLIN, 0};
            // A two-minute timeout ends the test instead of hanging when the child writes nothing.
            if (::poll(&p, 1, 120000) <= 0) {
                ::kill(child, SIGKILL);
                ADD_FAILURE() << "the child writes nothing";
                break;
            }
            const ssize_t n = ::read(in, buf, sizeof buf);
            // End of data: every writer of the FIFO is gone, meaning the child has died.
            if (n <= 0)
                break;
            text.append(buf, static_cast<std::size_t>(n));
            if (!told && text.find("[Busy] xxx") != std::string::npos) {
                // The long line is being written: the other thread holds the file.
                told = ::write(go[1], "g", 1) == 1;
                // A child whose call returns before its line is written
                // dies meanwhile; the fault shows without this pause, less often.
                pollfd dead{go[1], 0, 0};
                ::poll(&dead, 1, 500);
            }
        }
        ::close(in);
        ::close(go[1]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(told);
        // The child must die by its own SIGKILL, not by _exit(1) after a failed read.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        // B-LINE must arrive whole, with its prefix and newline.
        EXPECT_NE(text.find("] MESSAGE: [General] B-LINE\n"), std::string::npos);
    }
}

TEST_F(LogTest, TwoLogsShareOneJournalThatIsNeverTruncated) {
    {
        // Two logs in one folder write to the same journal.log.
        cLog a((Root / "Bellyprint.log").string());
        a.Journal("Workbench started");
        cLog b((Root / "Lineup.log").string());
        b.Journal("Lineup started");
        a.Journal("Exiting Workbench");
    }
    {
        // Opening the log again empties the log file but appends to the journal.
        cLog again((Root / "Bellyprint.log").string());  // a new run empties its log only
        again.Journal("second run");
        EXPECT_EQ(again.GetJournalPath(), (Root / "journal.log").string());
    }
    std::vector<std::string> texts;
    for (const auto& line : Lines(Root / "journal.log"))
        texts.push_back(line.substr(22));
    EXPECT_EQ(texts, (std::vector<std::string>{"Workbench started", "Lineup started", "Exiting Workbench",
                                               "second run"}));
    // Two start lines and the closing line; journal entries never enter the log.
    EXPECT_EQ(Lines(Root / "Bellyprint.log").size(), 3u);
}

TEST_F(LogTest, AFileNameWithControlCharactersStaysOnOneJournalLine) {
    {
        cLog log((Root / "Bellyprint.log").string());
        // Newline, carriage return, tab, escape and delete are written as escapes, so a file name
        // cannot start a second journal line.
        log.Journal("Processing picture /pics/a.jpg\n2026-Jan-01 00:00:00: Stored current image x\r\t\x1b\x7f.jpg");
        log.Journal("Processing picture /pics/M\xc3\xbchle \\ b.jpg");  // UTF-8 and backslashes as they are
    }
    std::vector<std::string> texts;
    for (const auto& line : Lines(Root / "journal.log"))
        texts.push_back(line.substr(22));
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "Processing picture /pics/a.jpg\\n2026-Jan-01 00:00:00: Stored current image x\\r\\t\\x1b\\x7f.jpg",
                         "Processing picture /pics/M\xc3\xbchle \\ b.jpg"}));
}

TEST_F(LogTest, AppendModeKeepsTheRunningLog) {
    const fs::path file = Root / "Bellyprint.log";
    {
        cLog running(file.string());
        running.Message("running", "");
        // A second log in Append mode on the same file does not empty it; the first log keeps
        // writing.
        cLog second(file.string(), cLog::OpenMode::Append);
        running.Message("still running", "");
    }
    const auto lines = Lines(file);
    ASSERT_GE(lines.size(), 4u);
    // The first log's start line and first message are still in place, and "still running" is
    // written once.
    EXPECT_NE(lines[0].find("F48"), std::string::npos);
    EXPECT_NE(lines[2].find("running"), std::string::npos);
    int stillRunning = 0;
    for (const auto& line : lines)
        stillRunning += line.find("still running") != std::string::npos;
    EXPECT_EQ(stillRunning, 1);
}

TEST_F(LogTest, SinkGetsMainThreadStatusAndErrorsOnly) {
    // Before a sink is set, errors go only to the file.
    cLog log((Root / "Bellyprint.log").string());
    log.Error("before the sink", "");
    auto sink = std::make_shared<RecordingSink>();
    log.SetSink(sink);
    log.Message("shown", "Main");
    log.Message("trace", "Stack");
    log.Message("debug", "Debug");
    log.Message("lower case", "stack");
    log.Warning("warning", "");
    log.Error("error", "Stack");
    std::thread([&log] {
        log.Message("worker message", "");
        log.Error("worker error", "");
    }).join();
    // Components Stack and Debug are left out, case-sensitively, so "stack" is shown; warnings
    // never reach the sink, and the worker thread's lines reach neither list.
    EXPECT_EQ(sink->status, (std::vector<std::string>{"shown", "lower case"}));
    EXPECT_EQ(sink->errors, (std::vector<std::string>{"error"}));
    log.SetSink(nullptr);
    log.Error("after", "");
    // After the sink is removed it gets nothing more.
    EXPECT_EQ(sink->errors.size(), 1u);
}

// A batch of messages writes the lines Message writes one by one; the status
// bar gets only the last one it would have shown.
TEST_F(LogTest, MessagesInOneGoWriteWhatMessageWrites) {
    const std::vector<std::pair<std::string, std::string>> batch = {
        {"F17", ""}, {"Done: 1", "Comparison"}, {"F17", ""}, {"Done: 2", "Comparison"}, {"sorted", "Debug"}};
    const fs::path single = Root / "single.log", batched = Root / "batched.log";
    auto sink = std::make_shared<RecordingSink>();
    {
        cLog one(single.string());
        for (const auto& [text, component] : batch)
            one.Message(text, component);
        cLog all(batched.string());
        all.SetSink(sink);
        all.Messages(batch);
        // The same batch from another thread is written to the file but gives the sink nothing.
        std::thread([&all, &batch] { all.Messages(batch); }).join();
        all.SetSink(nullptr);
    }
    auto withoutTime = [](std::vector<std::string> lines) {
        for (auto& line : lines)
            line = line.substr(23);
        return lines;
    };
    const auto once = withoutTime(Lines(single));
    // Two start lines, the five batch lines and the closing line.
    ASSERT_EQ(once.size(), batch.size() + 3);
    auto expected = once;  // the batch twice, before the closing line
    // The batch's lines, without the start and closing lines, are inserted once more before the
    // closing line.
    expected.insert(expected.end() - 1, once.begin() + 2, once.end() - 1);
    EXPECT_EQ(withoutTime(Lines(batched)), expected);
    // Only the last line the sink would show: "sorted" has the Debug component, so "Done: 2" is
    // the one.
    EXPECT_EQ(sink->status, (std::vector<std::string>{"Done: 2"}));
}

TEST_F(LogTest, StackLoggerNestsAndCountsWithoutALog) {
    {
        // m_StackDepth is a static count shared by every stackLogger.
        stackLogger outer("no log");  // counts, writes nothing
        EXPECT_EQ(stackLogger::m_StackDepth, 1);
    }
    EXPECT_EQ(stackLogger::m_StackDepth, 0);
    const fs::path file = Root / "Bellyprint.log";
    {
        cLog log(file.string());
        // The log is set for all stackLoggers and removed before it is destroyed, so no later
        // stackLogger writes to it.
        stackLogger::SetLog(&log);
        {
            stackLogger outer("outer");
            stackLogger inner("inner");
        }
        stackLogger::SetLog(nullptr);
    }
    std::vector<std::string> trace;
    for (const auto& line : Lines(file))
        if (line.find("[Stack]") != std::string::npos)
            trace.push_back(line.substr(23));
    // Each line carries the depth; inner is destroyed first, so it leaves before outer.
    EXPECT_EQ(trace, (std::vector<std::string>{
                         "MESSAGE: [Stack] (1) ----> ENTER outer", "MESSAGE: [Stack] (2) ----> ENTER inner",
                         "MESSAGE: [Stack] (2) ----> LEAVE inner", "MESSAGE: [Stack] (1) ----> LEAVE outer"}));
}

TEST_F(LogTest, UnopenableLogDropsLinesSilently) {
    // A folder in place of the log file: lines are dropped without an exception, while the journal
    // is still written.
    fs::create_directories(Root / "dir.log");
    cLog log((Root / "dir.log").string());
    log.Message("dropped", "");
    log.Journal("still journalled");
    EXPECT_EQ(Lines(Root / "journal.log").size(), 1u);
}
