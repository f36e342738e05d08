/*
 * Looks into a SQLite file through a fresh connection for each call, closed before the call
 * returns, so that nothing stays open beside the store. Writing goes through execSql, which
 * reports failures to gtest; reading goes through queryColumn, which opens the file read-only and
 * gives back the rows it got, and storedValue builds on that.
 */
#include "tests/engine/storage/store_sql.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace test {

void execSql(const std::filesystem::path& file, const char* sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    char* err = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
    sqlite3_free(err);
    sqlite3_close(db);
}

std::vector<std::string> queryColumn(const std::filesystem::path& file, const std::string& sql) {
    std::vector<std::string> out;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_exec(
            db, sql.c_str(),
            [](void* rows, int, char** values, char**) {
                static_cast<std::vector<std::string>*>(rows)->push_back(values[0] ? values[0]
                                                                                  : "NULL");
                return 0;
            },
            &out, nullptr);
    }
    // SQLite can hand out a handle even when opening fails, so the close serves both paths.
    sqlite3_close(db);
    return out;
}

std::optional<int> storedValue(const std::filesystem::path& file, const std::string& key) {
    std::string quoted = "'";
    // A quote inside an SQL literal is doubled: the key it's becomes 'it''s'.
    for (char c : key) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    const auto rows = queryColumn(file, "SELECT value FROM prefs WHERE key = " + quoted + "'");
    if (rows.empty()) return std::nullopt;
    return std::stoi(rows.front());
}

}  // namespace test
