// The command line of duskmarrow-board: its commands and their options, with
// the defaults filled in from the machine (the runner and the page beside the
// program, the data folder the game would use, the XDG folders).
#pragma once

#include <string>
#include <vector>

#include "board/BoardServer.h"
#include "board/Verifier.h"
#include "board/VerifierPool.h"

class BoardOptions {
  public:
    std::string command; // serve, work, reverify, send
    std::string db;      // sqlite:PATH or postgresql://...
    std::string adminTokenFile;
    std::string file; // send: the replay
    std::string to;   // send: the board's address
    std::string name; // send: the player's name
    std::string key;  // send: the name's key, when not kept
    BoardServer::Settings server;
    Verifier::Settings verifier;
    VerifierPool::Settings pool;

    // False with one line saying why for a bad command line.
    bool parse(const std::vector<std::string>& words, std::string& error);
    static const char* usage();
};
