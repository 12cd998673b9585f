/*
 * Supplies the databases and table helpers for the statement tests. The PostgreSQL tools run
 * through posix_spawn with their output appended to a log, and as the postgres user when the
 * process is root. One server object lives for the whole run. Its first ConnectionString call
 * creates a cluster in a temporary folder and starts it on a free loopback port; a failure is
 * remembered, so the start is never retried. StopPostgres must be called at the end, because that
 * object is never destroyed. MakeAnimalTable commits and ColumnValues rolls back before returning,
 * so a second connection sees the rows and no read stays open.
 */
#include "test_databases.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "ConnectorHost.h"

extern char** environ;

namespace {

// Runs a program from an argument vector and waits for it; its exit status.
// What it prints goes to the log file.
int Run(const std::vector<std::string>& argv, const std::string& log)
{
    // args only points into the strings of argv, which outlive the spawn, and it ends with the
    // null entry that exec needs.
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout opens the log for appending, then stderr becomes a copy of it, so both
    // streams go to the same file.
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // The p variant searches PATH, which "runuser" needs; the tools themselves are given by full
    // path.
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // -1 when the spawn failed or the child did not exit normally, for example when a signal
    // killed it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int FreeLoopbackPort()
{
    // Binding to port 0 on loopback lets the kernel choose an unused port, which getsockname reads
    // back. The result is 0 if either call fails.
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &length) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

class Sqlite : public TestDatabase {
public:
    std::string Name() const override { return "SQLite"; }
    std::string ConnectionString() override
    {
        // Count gives each call a new folder, sqlite1, sqlite2 and so on, so every test gets an
        // empty file.
        const std::string file = MakeTempDir("sqlite" + std::to_string(++Count)) + "/animals.sqlite";
        // This Timeout is the lock wait that AFailedCommitLeavesNothingPending runs into.
        return "Driver=SQLite3;Database=" + file + ";Timeout=2000;";
    }

private:
    int Count = 0;
};

class Postgres : public TestDatabase {
public:
    std::string Name() const override { return "PostgreSQL"; }
    std::string ConnectionString() override
    {
        // Start runs at most once: any failure sets Why, so later calls return "" at once.
        if (!Started && Why.empty())
            Start();
        if (!Started)
            return "";
        return "Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + std::to_string(Port) +
               ";Database=postgres;Uid=postgres;Pwd=;CommLog=0;Debug=0;";
    }
    void Stop()
    {
        if (!Started)
            return;
        // Immediate mode skips a clean shutdown; the folder is removed right after anyway.
        Run(As({Bin + "/pg_ctl", "-D", Data, "-m", "immediate", "-w", "stop"}), Base + "/setup.log");
        Started = false;
        std::error_code ec;
        std::filesystem::remove_all(Base, ec);
    }

private:
    std::vector<std::string> As(std::vector<std::string> argv) const
    {
        if (geteuid() == 0)  // the server refuses to run as root
            argv.insert(argv.begin(), {"runuser", "-u", "postgres", "--"});
        return argv;
    }

    void Start()
    {
        // Only this version's tools are looked for. Their absence is the one case marked Missing,
        // which makes the tests skip instead of fail.
        Bin = "/usr/lib/postgresql/15/bin";
        if (access((Bin + "/initdb").c_str(), X_OK) != 0) {
            Why = "PostgreSQL 15 is not installed (" + Bin + "/initdb missing)";
            Missing = true;
            return;
        }
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/sqlbridge_pg.XXXXXX";
        // mkdtemp replaces the X's in place, so pattern becomes the folder's name.
        if (!mkdtemp(&pattern[0])) {
            Why = "no temporary folder";
            return;
        }
        Base = pattern;
        // 0711 lets the postgres user pass through Base to its data and socket folders when the
        // run is root.
        chmod(Base.c_str(), 0711);
        Data = Base + "/data";
        const std::string sockets = Base + "/sockets";
        std::filesystem::create_directories(Data);
        std::filesystem::create_directories(sockets);
        if (geteuid() == 0) {
            const passwd* pg = getpwnam("postgres");
            if (!pg) {
                Why = "no user postgres to run the server as";
                return;
            }
            chown(Data.c_str(), pg->pw_uid, pg->pw_gid);
            chown(sockets.c_str(), pg->pw_uid, pg->pw_gid);
        }
        // The server refuses a data folder that others can read, hence 0700 after the chown.
        chmod(Data.c_str(), 0700);
        if (Run(As({Bin + "/initdb", "-D", Data, "-U", "postgres", "-A", "trust", "--no-sync", "-E", "UTF8",
                    "--locale=C.UTF-8"}),
                Base + "/setup.log") != 0) {
            Why = "initdb failed (see " + Base + "/setup.log)";
            return;
        }
        Port = FreeLoopbackPort();
        // The Unix socket goes into the private folder and TCP listens on loopback only. fsync off
        // speeds up this throwaway cluster.
        const std::string options = "-p " + std::to_string(Port) + " -k " + sockets +
                                    " -c listen_addresses=127.0.0.1 -c fsync=off";
        // -w waits, up to the 60 seconds given by -t, until the server accepts connections, so the
        // first statement does not race the start.
        if (Run(As({Bin + "/pg_ctl", "-D", Data, "-l", Data + "/server.log", "-w", "-t", "60", "-o", options,
                    "start"}),
                Base + "/setup.log") != 0) {
            Why = "the server did not start (see " + Data + "/server.log)";
            return;
        }
        Started = true;
    }

    std::string Bin, Base, Data;
    int Port = 0;
    bool Started = false;
};

Postgres& ThePostgres()
{
    // The object is created on first use and never deleted, so no destructor stops the server at
    // exit; StopPostgres does that.
    static Postgres* server = new Postgres();
    return *server;
}

std::vector<std::string> Split(const std::string& row)
{
    std::vector<std::string> cells;
    std::stringstream in(row);
    std::string cell;
    // getline yields no cell for a trailing "|", so "3|a.jpg|" becomes an id, a picture and then
    // "NULL". An inner empty cell, as in "1|a||p", stays "".
    while (std::getline(in, cell, '|'))
        cells.push_back(cell);
    // Missing cells are padded, so "1|a.jpg" has a NULL animal and a NULL pattern file.
    while (cells.size() < 4)
        cells.push_back("NULL");
    return cells;
}

}  // namespace

std::unique_ptr<TestDatabase> SqliteDatabase()
{
    return std::make_unique<Sqlite>();
}

TestDatabase& PostgresDatabase()
{
    return ThePostgres();
}

void StopPostgres()
{
    ThePostgres().Stop();
}

void MakeAnimalTable(OdbcConnection& db, const std::vector<std::string>& rows)
{
    {
        // Dropping the table first makes every call start from an empty table of the same shape.
        OdbcStatement drop(db, "DROP TABLE IF EXISTS \"animals\"");
        drop.Execute();
        OdbcStatement create(db, "CREATE TABLE \"animals\" (\"id\" INTEGER, \"Bildname\" VARCHAR(200), "
                                 "\"Tiername\" VARCHAR(200), \"Musterdatei\" VARCHAR(200), \"Ort\" VARCHAR(200), "
                                 "\"Length\" VARCHAR(200))");
        create.Execute();
    }
    for (const std::string& row : rows) {
        const std::vector<std::string> c = Split(row);
        // stoll throws on an id that is not a number.
        std::vector<SqlParam> params = {SqlParam::OfInt(std::stoll(c[0]))};
        std::string values = "?";
        for (size_t i = 1; i < 4; ++i) {
            // "NULL" cells are written as SQL NULL literals and all others are bound as text
            // parameters, so quotes in them need no escaping. Ort and Length are never filled
            // here.
            if (c[i] == "NULL") {
                values += ", NULL";
            } else {
                values += ", ?";
                params.push_back(SqlParam::OfText(c[i]));
            }
        }
        OdbcStatement insert(db,
                             "INSERT INTO \"animals\" (\"id\", \"Bildname\", \"Tiername\", \"Musterdatei\") VALUES (" +
                                 values + ")",
                             params);
        insert.Execute();
    }
    // The commit makes the rows visible to the test's second connection.
    db.Commit();
}

std::vector<std::string> ColumnValues(OdbcConnection& db, const std::string& column)
{
    std::vector<std::string> values;
    {
        // The column name is spliced in between quotes; it comes only from the tests.
        OdbcStatement s(db, "SELECT \"" + column + "\" FROM \"animals\" ORDER BY \"id\"");
        s.Execute();
        while (s.Fetch()) {
            std::string v;
            // A cell for which Text reports no value is shown as "NULL".
            values.push_back(s.Text(1, v) ? v : "NULL");
        }
    }
    // The rollback ends the read's transaction, so this connection holds nothing that would block
    // another's commit.
    db.Rollback();
    return values;
}

std::map<std::string, std::string> AnimalTableSettings()
{
    // These keys name the same table and columns that MakeAnimalTable creates.
    return {{"Database/Table", "animals"},
            {"Database/colPicture", "Bildname"},
            {"Database/colAnimal", "Tiername"},
            {"Database/colPatImg", "Musterdatei"}};
}
