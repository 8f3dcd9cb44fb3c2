// A PostgreSQL cluster of a test's own: made by initdb in a scratch folder,
// run by the postgres user (PostgreSQL refuses root) on a unix socket in that
// folder and no TCP port, stopped and removed when it goes, also when the test
// fails.
#pragma once

#include <string>

class PgCluster {
  public:
    PgCluster();
    ~PgCluster();
    PgCluster(const PgCluster&) = delete;
    PgCluster& operator=(const PgCluster&) = delete;

    // False with what the tools said.
    bool start(std::string& error);
    bool stop(std::string& error);
    // The board's --db for this cluster.
    std::string url() const;
    // The first value of the first row of a query, "" when there is none.
    std::string value(const std::string& sql) const;

  private:
    bool run(const std::string& command, std::string& error) const;
    std::string folder_;
    bool made_ = false;
    bool running_ = false;
};
