/*
 * Gives the targets their shared plumbing: viewing and splitting the input, judging a loader's
 * error, scratch files on disk and the collecting of a verdict. Strings travel as views into the
 * input buffer, so that buffer must outlive them. A verdict is an empty string until something
 * fails, and Checker keeps the first failure.
 */
#include "fuzz/targets/checks.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <system_error>

namespace fuzz {

std::string_view asText(Input input) {
    return {reinterpret_cast<const char*>(input.data()), input.size()};
}

// Empty parts are kept, so with separator ',' the text "a,,b" gives "a", "" and "b", and a
// trailing separator adds an empty last part.
std::vector<std::string_view> splitParts(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    while (true) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

Verdict checkError(const eng::Error& error, std::initializer_list<std::string_view> tags,
                   std::string_view file) {
    const std::string& m = error.message;
    for (std::string_view tag : tags) {
        std::string prefix = std::string(tag) + ": " + std::string(file) + ": ";
        // The strict size test refuses an error that ends right after the file name, with no fault
        // text.
        if (m.starts_with(prefix) && m.size() > prefix.size()) return {};
    }
    std::string want;
    for (std::string_view tag : tags) want += (want.empty() ? "" : " or ") + std::string(tag);
    return "error does not read '" + want + ": " + std::string(file) + ": <fault>': \"" + m + "\"";
}

// The process id keeps parallel runs apart. Two objects with the same prefix in one process would
// share the folder, and the first one destroyed removes it.
TempDir::TempDir(std::string_view prefix) {
    const char* env = std::getenv("UPDRAFT_FUZZ_TMPDIR");
    std::filesystem::path base = env != nullptr && env[0] != '\0'
                                     ? std::filesystem::path(env)
                                     : std::filesystem::temp_directory_path();
    path_ = base / (std::string(prefix) + "-" + std::to_string(::getpid()));
    std::error_code ec;
    std::filesystem::create_directories(path_, ec);
}

TempDir::~TempDir() {
    // The error_code overload reports failure without throwing, as a destructor must not throw.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void writeFile(const std::filesystem::path& file, std::string_view bytes) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void Checker::expect(bool cond, std::string_view what) {
    if (!cond && verdict_.empty()) verdict_ = what;
}

void Checker::add(Verdict v) {
    if (verdict_.empty()) verdict_ = std::move(v);
}

}  // namespace fuzz
