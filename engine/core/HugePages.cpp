/*
 * Decides from the environment and one kernel setting whether to run the program again with a
 * glibc tunable added. State crosses the restart in environment variables: the tunable, which
 * HugePageHeap looks for afterwards, and a mark that stops a second restart. Each check that fails
 * returns before the environment has been changed.
 */
#include "engine/core/HugePages.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#if defined(__linux__)
#include <unistd.h>
#endif

namespace engine {
namespace {

constexpr const char* kTunable = "glibc.malloc.hugetlb=1";
constexpr const char* kRestartedMark = "GEARSHIFT_HUGE_PAGES_RESTARTED";

bool UnderSanitizer() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return true;
#else
    return false;
#endif
#else
    return false;
#endif
}

}  // namespace

// "always [madvise] never": only the madvise mode needs asking.
bool KernelGivesHugePagesOnRequest() {
    // If the file can't be opened, mode stays empty and the answer is false.
    std::ifstream in("/sys/kernel/mm/transparent_hugepage/enabled");
    std::string mode;
    std::getline(in, mode);
    return mode.find("[madvise]") != std::string::npos;
}

bool HugePageHeap() {
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    return !UnderSanitizer() && tunables && std::strstr(tunables, kTunable);
}

void StartWithHugePageHeap(char** argv) {
#if defined(__linux__) && defined(__GLIBC__)
    if (!argv || !argv[0] || UnderSanitizer()) return;
    if (const char* off = std::getenv("GEARSHIFT_HUGE_PAGES"); off && std::strcmp(off, "0") == 0) return;
    // Once only: should the tunable not survive the restart, the program runs on without it.
    if (std::getenv(kRestartedMark)) return;
    const char* old = std::getenv("GLIBC_TUNABLES");
    // A value already chosen for this tunable is kept, whatever it is.
    if (old && std::strstr(old, "glibc.malloc.hugetlb")) return;
    if (!KernelGivesHugePagesOnRequest()) return;

    // Copied because setenv may invalidate the pointer from getenv, and the failure path needs the
    // old value.
    const std::string previous = old ? old : "";
    // Tunables are separated by colons, so "a=1" becomes "a=1:glibc.malloc.hugetlb=1".
    const std::string tunables = previous.empty() ? kTunable : previous + ":" + kTunable;
    if (setenv("GLIBC_TUNABLES", tunables.c_str(), 1) != 0 || setenv(kRestartedMark, "1", 1) != 0) return;
    // On success execv does not return, so what follows runs only when it failed.
    execv("/proc/self/exe", argv);
    // No /proc or no permission: run on as started.
    if (old)
        setenv("GLIBC_TUNABLES", previous.c_str(), 1);
    else
        unsetenv("GLIBC_TUNABLES");
#else
    (void)argv;
#endif
}

}  // namespace engine
