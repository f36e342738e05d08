// libFuzzer entry of one target; UPDRAFT_FUZZ_TARGET names its function (fuzz/targets).
// A broken promise goes to stdout (scripts/fuzz closes the loaders' stderr chatter) and
// aborts, which libFuzzer reports as a crash and saves the input for.
#include <cstdio>
#include <cstdlib>

#include "fuzz/targets/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Verdict v = UPDRAFT_FUZZ_TARGET(fuzz::Input(data, size));
    if (!v.empty()) {
        std::printf("broken promise: %s\n", v.c_str());
        std::fflush(stdout);
        std::abort();
    }
    return 0;
}
