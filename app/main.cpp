// gearshift: the game's program.
#include <cstdio>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/Runner.h"
#include "engine/core/HugePages.h"

int main(int argc, char** argv) {
    engine::StartWithHugePageHeap(argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    app::ParseResult parsed = app::ParseCommandLine(args);
    // The error is tested before help, so a result carrying both prints the error with the usage
    // to stderr and returns 2; help alone goes to stdout and returns 0.
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "gearshift: %s\n%s", parsed.error.c_str(), app::Usage().c_str());
        return 2;
    }
    if (parsed.options.help) {
        std::fputs(app::Usage().c_str(), stdout);
        return 0;
    }
    return app::Run(parsed.options);
}
