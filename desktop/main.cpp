// updraft: the desktop program. Everything happens in runDesktop; see --help.
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/desktop_options.h"
#include "desktop/desktop_run.h"

int main(int argc, char** argv) {
    // The range stops before argv[argc], the closing null pointer, which must not be made into a
    // string.
    const std::vector<std::string> args(argv, argv + argc);
    const updraft::CommandLine cl = updraft::parseCommandLine(args);
    if (!cl.options) {
        std::fputs(cl.message.c_str(), cl.exitCode == 0 ? stdout : stderr);
        // Error messages get their newline here; help and version text is printed as it comes.
        if (cl.exitCode != 0) std::fputc('\n', stderr);
        return cl.exitCode;
    }
    return updraft::runDesktop(*cl.options);
}
