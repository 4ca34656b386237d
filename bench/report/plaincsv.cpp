// SPDX-License-Identifier: GPL-3.0-or-later
// velmora-bench-plaincsv DB: the floor for `export --format csv --all`: the same rows in the same
// order and the same bytes, written by a plain loop over the SQLite C API and stdio, with none of
// our layers (no chunked reads, no QString, no checks beyond what SQLite reports).
#include <sqlite3.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>

namespace {

// Writes one CSV field. It is quoted only when it holds a comma, a double quote, CR or LF, and
// each inner quote is doubled, so a"b comes out as "a""b" while plain text goes out as is.
void field(const unsigned char* text, int size) {
    bool quote = false;
    // The scan stops at the first character that calls for quotes.
    for (int i = 0; i < size && !quote; ++i) {
        quote = text[i] == ',' || text[i] == '"' || text[i] == '\r' || text[i] == '\n';
    }
    if (!quote) {
        std::fwrite(text, 1, static_cast<std::size_t>(size), stdout);
        return;
    }
    std::fputc('"', stdout);
    for (int i = 0; i < size; ++i) {
        if (text[i] == '"') {
            std::fputc('"', stdout);
        }
        std::fputc(text[i], stdout);
    }
    std::fputc('"', stdout);
}

// Prints each result row as id,date,theme,note ending in CRLF, with the theme id turned into its
// name through the map. If the prepare fails, it reports SQLite's message and prints no rows.
void rows(sqlite3* db, const char* sql, const std::map<sqlite3_int64, std::string>& themes) {
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "%s\n", sqlite3_errmsg(db));
        return;
    }
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        std::printf("%lld,", static_cast<long long>(sqlite3_column_int64(stmt, 0)));
        // Column 2 is Date. A NULL Date has a byte size of 0, so its field comes out empty.
        field(sqlite3_column_text(stmt, 2), sqlite3_column_bytes(stmt, 2));
        std::fputc(',', stdout);
        // A NULL theme, or an id missing from the map, leaves the theme field empty between its
        // two commas.
        if (sqlite3_column_type(stmt, 1) != SQLITE_NULL) {
            const auto theme = themes.find(sqlite3_column_int64(stmt, 1));
            if (theme != themes.end()) {
                field(reinterpret_cast<const unsigned char*>(theme->second.data()),
                      static_cast<int>(theme->second.size()));
            }
        }
        std::fputc(',', stdout);
        field(sqlite3_column_text(stmt, 3), sqlite3_column_bytes(stmt, 3));
        std::fputs("\r\n", stdout);
    }
    sqlite3_finalize(stmt);
}

} // namespace

int main(int argc, char* argv[]) {
    sqlite3* db = nullptr;
    // A failed open gets the same usage message and exit code 2 as a wrong argument count.
    if (argc != 2 || sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "Usage: velmora-bench-plaincsv DB\n");
        return 2;
    }
    std::map<sqlite3_int64, std::string> themes;
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, "SELECT id, Name FROM Themes", -1, &stmt, nullptr);
    while (sqlite3_step(stmt) == SQLITE_ROW) {
        themes[sqlite3_column_int64(stmt, 0)] = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
    }
    sqlite3_finalize(stmt);
    std::fputs("id,date,theme,note\r\n", stdout);
    // Dated rows come first, by date and then by id, followed by the undated rows by id.
    rows(db, "SELECT id, Theme, Date, Note FROM Events WHERE Date IS NOT NULL ORDER BY Date, id", themes);
    rows(db, "SELECT id, Theme, Date, Note FROM Events WHERE Date IS NULL ORDER BY id", themes);
    sqlite3_close(db);
    // Exits with 1 if the final flush fails, so a short write is not reported as success.
    return std::fflush(stdout) == 0 ? 0 : 1;
}
