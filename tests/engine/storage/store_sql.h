// Looking into a store file with SQLite directly, beside the store (tests only).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test {

// Runs statements on the file; a failure fails the calling test.
void execSql(const std::filesystem::path& file, const char* sql);
// The first column of every row of a query, read-only ("NULL" for nulls).
std::vector<std::string> queryColumn(const std::filesystem::path& file, const std::string& sql);
// The stored value of key, as the file holds it now.
std::optional<int> storedValue(const std::filesystem::path& file, const std::string& key);

}  // namespace test
