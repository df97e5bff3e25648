// Huge pages for the heap.
//
// A city full of enemies touches a few megabytes of small objects spread over the heap in every
// frame. With 4 KiB pages the address translations miss long before the caches do: a thousand
// enemies cost twice as much per enemy as a hundred. glibc's allocator can place its heap on
// transparent huge pages (the tunable glibc.malloc.hugetlb=1), but reads its tunables only when
// a program starts, so the program starts itself once more with the tunable set.
#pragma once

namespace engine {

// Call first thing in main, before any thread or output. Either returns at once (nothing to do,
// or the restart failed: the program runs on as before) or replaces the process with the same
// program and arguments (same process id). Nothing is done when GEARSHIFT_HUGE_PAGES=0, when the
// kernel's transparent huge pages are off or already on for everything, when the tunable is
// already set, or under the sanitizers (their allocator is not glibc's).
void StartWithHugePageHeap(char** argv);

// Whether this process's heap asked for huge pages.
bool HugePageHeap();

// Whether the kernel gives transparent huge pages to memory that asks for them (mode "madvise").
bool KernelGivesHugePagesOnRequest();

}  // namespace engine
