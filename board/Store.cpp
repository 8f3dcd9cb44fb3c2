/*
 * Picks the store by the prefix of the address: the SQLite path loses its seven-character
 * "sqlite:", a PostgreSQL address is passed on whole.
 */
#include "board/Store.h"

#include "board/PostgresStore.h"
#include "board/SqliteStore.h"

std::unique_ptr<Store> Store::open(const std::string& where, std::string& error) {
    if (where.rfind("sqlite:", 0) == 0) return SqliteStore::open(where.substr(7), error);
    if (where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0)
        return PostgresStore::open(where, error);
    error = "--db takes sqlite:PATH or postgresql://...";
    return nullptr;
}
