/*
 * Writes to a temporary file beside the target and renames it over the target once the bytes are
 * out.
 */
#include "tools/common/text_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tools {

eng::Result<void> writeTextFile(const std::string& path, std::string_view text) {
    const std::string temp = path + ".tmp";
    {
        // Binary mode keeps newlines as given. The enclosing block closes the stream before the
        // rename.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return eng::makeError("FILE", path,
                                  std::string("cannot open: ") + std::strerror(errno));
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
        // Pushes buffered bytes out so that the check below sees a failed write.
        out.flush();
        if (!out) return eng::makeError("FILE", path, "write failed");
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return eng::makeError("FILE", path, "cannot replace: " + ec.message());
    }
    return {};
}

}  // namespace tools
