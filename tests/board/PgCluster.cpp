/*
 * Drives a throwaway PostgreSQL cluster through its command line tools and queries it with libpq.
 * The constructor prepares the folder, start() makes the cluster if needed and brings the server
 * up, and the destructor stops a running server before it removes the folder. The tool commands go
 * through run(), which turns a failing exit status into an error text.
 */
#include "PgCluster.h"

#include <cstdlib>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/Files.h"

namespace {

const char kTools[] = "/usr/lib/postgresql/15/bin";

} // namespace

PgCluster::PgCluster() {
    folder_ = testfiles::makeScratchFolder("board-pg");
    // The postgres user runs the cluster: it owns the folder.
    if (const passwd* postgres = getpwnam("postgres")) {
        // An empty folder_ marks the failed setup, which start() then reports.
        if (chown(folder_.c_str(), postgres->pw_uid, postgres->pw_gid) != 0) folder_.clear();
    }
}

PgCluster::~PgCluster() {
    std::string ignored;
    if (running_) stop(ignored);
    testfiles::removeFolder(folder_);
}

bool PgCluster::run(const std::string& command, std::string& error) const {
    const std::string log = folder_ + "/tool.log";
    // The shell opens the log before runuser switches user, and each command overwrites the log of
    // the one before.
    const std::string line = "runuser -u postgres -- " + command + " >'" + log + "' 2>&1";
    if (std::system(line.c_str()) == 0) return true;
    error = command + ": " + testfiles::readFile(log);
    return false;
}

bool PgCluster::start(std::string& error) {
    if (folder_.empty() || getpwnam("postgres") == nullptr) {
        error = "no postgres user to run a cluster as (Debian's postgresql package)";
        return false;
    }
    if (!made_) {
        if (!run(std::string(kTools) + "/initdb -D '" + folder_ +
                     "/data' --auth=trust -U postgres --no-sync -E UTF8",
                 error))
            return false;
        // Set only after initdb succeeds, so a start after a stop keeps the data already there.
        made_ = true;
    }
    // Only a socket in the scratch folder; nothing on the network. Settings
    // for a quick test: no waiting for the disk.
    if (!run(std::string(kTools) + "/pg_ctl -D '" + folder_ + "/data' -w -t 60 -l '" + folder_ +
                 "/server.log' -o \"-k '" + folder_ +
                 "' -c listen_addresses='' -c fsync=off -c synchronous_commit=off "
                 "-c max_connections=200\" start",
             error))
        return false;
    running_ = true;
    return true;
}

bool PgCluster::stop(std::string& error) {
    running_ = false;
    return run(std::string(kTools) + "/pg_ctl -D '" + folder_ + "/data' -w -t 60 -m fast stop",
               error);
}

std::string PgCluster::url() const {
    // libpq takes a host that begins with a slash as the folder of a unix socket.
    return "postgresql:///postgres?host=" + folder_ + "&user=postgres";
}

std::string PgCluster::value(const std::string& sql) const {
    PGconn* conn = PQconnectdb(url().c_str());
    std::string out;
    if (PQstatus(conn) == CONNECTION_OK) {
        PGresult* result = PQexec(conn, sql.c_str());
        // The text belongs to result, so it is copied into out before PQclear frees it.
        if (PQresultStatus(result) == PGRES_TUPLES_OK && PQntuples(result) > 0)
            out = PQgetvalue(result, 0, 0);
        PQclear(result);
    }
    // A connection object must be finished even when connecting failed.
    PQfinish(conn);
    return out;
}
