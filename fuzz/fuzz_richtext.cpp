// Any bytes as UI text: parsed into colour runs and laid out, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextLayout.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = (engine::Log::SetPrinting(false), true);
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<engine::TextRun> runs = engine::RichText::Parse(text);
    size_t total = 0;
    for (const auto& r : runs) total += r.text.size();
    if (total > size) __builtin_trap();  // the runs never hold more than the input
    engine::TextLayout::Params p;
    p.fontSize = 18;
    engine::TextLayout::Layout(runs, {0, 0, 200, 100}, p);
    return 0;
}
