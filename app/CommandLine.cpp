/*
 * Turns the program's arguments into an options record or one error message, and supplies the help
 * text. The parser walks the arguments once, letting each option check and store its own value
 * through a number reader shared by whole and fractional types. Rules that involve two or more
 * options wait until the walk is over, so the order in which options are typed does not matter to
 * them. The first problem found ends the work and is returned as text in the result; nothing is
 * printed or thrown for a bad value. Callers must look at the error before using the options,
 * which may be half filled when it is set.
 */
#include "app/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include "content/PoseStudio.h"

namespace app {

namespace {
// Longest run time the options take (about 115 days): frame counts stay exact far below it.
constexpr double kMaxSeconds = 1e7;

// Accepts a string only if the whole of it is one number, so "12abc" fails rather than reading as
// 12. On failure a fractional `out` keeps its old value, but a whole one may not: "12abc" puts 12
// in `out` before the length test returns false. Callers must therefore go by the result.
template <typename T>
bool ParseNumber(const std::string& s, T& out) {
    if (s.empty()) return false;
    if constexpr (std::is_floating_point_v<T>) {
        // std::stod reports trouble by throwing: invalid_argument when there is no number,
        // out_of_range for one such as "1e999". Both end as a plain false here, so a mistyped
        // value becomes an error message instead of ending the program.
        try {
            size_t used = 0;
            double v = std::stod(s, &used);
            // `used` is how many characters stod read: 3 of 4 for "1.5x", which is refused. stod
            // also takes "inf" and "nan"; they are turned away here because nan would pass range
            // tests such as `s < 0` or `s > kMaxSeconds`, both being false for it.
            if (used != s.size() || !std::isfinite(v)) return false;
            out = static_cast<T>(v);
            return true;
        } catch (...) {
            return false;
        }
    } else {
        // from_chars takes no leading space or plus sign, and a minus only for signed types. A
        // number too large for T comes back as an error code, not wrapped round.
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && p == s.data() + s.size();
    }
}
}  // namespace

// The defaults and lists of names in this text are typed by hand, so a change to an option, its
// default or its accepted words has to be made here as well.
std::string Usage() {
    return "Usage: gearshift [options]\n"
           "\n"
           "Options:\n"
           "  --help              show this help and exit\n"
           "  --headless          run without window and sound, at a fixed frame time\n"
           "  --fps N             frames per second of the fixed frame time (default 60)\n"
           "  --seconds S         stop after S seconds of frames (S x fps frames)\n"
           "  --seed N            seed of the random source (default 1)\n"
           "  --data-dir DIR      folder of the progress file (default: the user's data folder)\n"
           "  --report FILE       write a JSON summary at exit to FILE, or to standard output with -\n"
           "  --mode story|free   play story levels or free roam (stored for later runs too)\n"
           "  --level N           story level to play (implies --mode story when no --mode is given)\n"
           "  --scene NAME        scene to start in (default: the gameplay scene with --mode or --level,\n"
           "                      else the splash screen)\n"
           "  --autoplay          a bot plays, headless, from the splash screen through the menus into\n"
           "                      the level or free roam, printing one line per event; a story level\n"
           "                      ends at its result panel (exit status 0 on a win, 1 on a loss)\n"
           "  --character N       roster index of the character the bot picks (default 0)\n"
           "  --soak              with --autoplay in free roam: after a loss the bot plays again\n"
           "  --stats-every S     print a stats line (memory, scene objects, pending work) every S game seconds\n"
           "  --ads MODE          adverts: none (default) or simulate (a stand-in partner plays them)\n"
           "  --window            open a window (the default when a display is present)\n"
           "  --demo              show the renderer's demo scene instead of the game\n"
           "  --viewer            fly a free camera over the city instead of playing\n"
           "  --screenshot FILE   write a PNG of one frame (1280x720 when headless)\n"
           "  --at SECONDS        the time of that frame (default 0: the first frame)\n"
           "  --record FILE       write a replay of the run to FILE as it goes\n"
           "  --replay FILE       play a recorded run back (with --headless as fast as it can)\n"
           "  --speed N           a replay in the window at N times its recorded pace (default 1)\n"
           "  --strip NAME        with --screenshot: a strip of frames of a body in motion instead of the\n"
           "                      game (walk, run, punch, hit, death, wallrun, wallwalk, transform,\n"
           "                      untransform; the robot of --character)\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    // Fetches the argument after option `opt`, or sets the error and returns null. Callers test
    // the pointer first, so the "needs a value" message stays as it is. The next argument is taken
    // whatever it looks like, which lets "-" through for --report and lets "-5" reach the option's
    // own range message.
    auto value = [&](size_t& i, const std::string& opt) -> const std::string* {
        if (i + 1 >= args.size()) {
            r.error = "option " + opt + " needs a value";
            return nullptr;
        }
        // `i` is the loop's own index, taken by reference: moving it on keeps the value from being
        // read as an option in the next round. The pointer refers into `args`, so no copy is made.
        return &args[++i];
    };
    // Needed because 0 is both the default time and a valid one, so the stored value cannot tell
    // whether --at was typed.
    bool atGiven = false;
    // Holds the options as typed, without their values, for the checks after the loop that ask
    // whether an option was present at all.
    std::set<std::string> given;
    // Stops at the first error, so a later argument cannot overwrite its message. An option given
    // twice without error keeps the last value. --help does not cut the loop short: a bad option
    // after it still gives an error.
    for (size_t i = 0; i < args.size() && r.error.empty(); ++i) {
        const std::string& a = args[i];
        given.insert(a);
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--fps") {
            if (auto v = value(i, a); v && (!ParseNumber(*v, o.fps) || o.fps < 1 || o.fps > 1000))
                r.error = "--fps needs a whole number from 1 to 1000, not '" + *v + "'";
        } else if (a == "--seconds") {
            double s = 0;
            // Parsed into a local first, so o.seconds is set only by an accepted value. Zero is
            // accepted and differs from leaving the option out.
            if (auto v = value(i, a); v) {
                if (!ParseNumber(*v, s) || s < 0)
                    r.error = "--seconds needs a number of seconds, not '" + *v + "'";
                else if (s > kMaxSeconds)
                    r.error = "--seconds can be at most 10000000, not '" + *v + "'";
                else
                    o.seconds = s;
            }
        } else if (a == "--seed") {
            // seedGiven tells an explicit `--seed 1` from the default seed, which is also 1.
            if (auto v = value(i, a); v) {
                if (!ParseNumber(*v, o.seed))
                    r.error = "--seed needs a whole number, not '" + *v + "'";
                else
                    o.seedGiven = true;
            }
        } else if (a == "--data-dir") {
            if (auto v = value(i, a); v) {
                if (v->empty()) r.error = "--data-dir needs a folder";
                o.dataDir = *v;
            }
        } else if (a == "--report") {
            if (auto v = value(i, a); v) {
                if (v->empty()) r.error = "--report needs a file name or -";
                o.report = *v;
            }
        } else if (a == "--mode") {
            if (auto v = value(i, a); v) {
                if (*v == "story")
                    o.mode = 1;
                else if (*v == "free")
                    o.mode = 0;
                else
                    r.error = "--mode needs story or free, not '" + *v + "'";
            }
        } else if (a == "--level") {
            int n = 0;
            if (auto v = value(i, a); v) {
                if (!ParseNumber(*v, n))
                    r.error = "--level needs a level number, not '" + *v + "'";
                else
                    o.level = n;
            }
        } else if (a == "--scene") {
            if (auto v = value(i, a); v) {
                if (v->empty()) r.error = "--scene needs a scene name";
                o.scene = *v;
            }
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--soak") {
            o.soak = true;
        } else if (a == "--stats-every") {
            // `v` stays in scope in the else branch, and both conditions test it, so a missing
            // value falls through with its error untouched.
            if (auto v = value(i, a);
                v && (!ParseNumber(*v, o.statsEvery) || o.statsEvery <= 0))
                r.error = "--stats-every needs a number of seconds above 0, not '" + *v + "'";
            else if (v && o.statsEvery > kMaxSeconds)
                r.error = "--stats-every can be at most 10000000, not '" + *v + "'";
        } else if (a == "--character") {
            int n = 0;
            if (auto v = value(i, a); v) {
                if (!ParseNumber(*v, n) || n < 0)
                    r.error = "--character needs a roster index (0 or more), not '" + *v + "'";
                else
                    o.character = n;
            }
        } else if (a == "--ads") {
            if (auto v = value(i, a); v) {
                if (*v == "simulate" || *v == "none")
                    o.simulateAds = *v == "simulate";
                else
                    r.error = "--ads needs none or simulate, not '" + *v + "'";
            }
        } else if (a == "--window") {
            o.window = true;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--viewer") {
            o.viewer = true;
        } else if (a == "--screenshot") {
            if (auto v = value(i, a); v) {
                if (v->empty()) r.error = "--screenshot needs a file name";
                o.screenshot = *v;
            }
        } else if (a == "--strip") {
            if (auto v = value(i, a); v) {
                // The accepted names come from the pose studio, while the message below spells
                // them out; a new strip has to be added to that message too.
                const auto& names = content::PoseStripNames();
                if (std::find(names.begin(), names.end(), *v) == names.end())
                    r.error = "--strip needs walk, run, punch, hit, death, wallrun, wallwalk, transform or untransform, not '" +
                              *v + "'";
                o.strip = *v;
            }
        } else if (a == "--at") {
            if (auto v = value(i, a); v) {
                if (!ParseNumber(*v, o.screenshotAt) || o.screenshotAt < 0) {
                    r.error = "--at needs a number of seconds, not '" + *v + "'";
                } else if (o.screenshotAt > kMaxSeconds) {
                    r.error = "--at can be at most 10000000, not '" + *v + "'";
                } else {
                    atGiven = true;
                }
            }
        } else if (a == "--record" || a == "--replay") {
            // Both options store a file name in the same way; `a` picks the field and names itself
            // in the message.
            if (auto v = value(i, a); v) {
                if (v->empty()) r.error = a + " needs a file name";
                (a == "--record" ? o.record : o.replay) = *v;
            }
        } else if (a == "--speed") {
            if (auto v = value(i, a); v && (!ParseNumber(*v, o.speed) || o.speed <= 0 || o.speed > 100))
                r.error = "--speed needs a number above 0 and at most 100, not '" + *v + "'";
        } else {
            r.error = "unknown option '" + a + "'";
        }
    }
    // A replay takes the run's options from its file; only how to show it is chosen here.
    if (r.error.empty() && !o.replay.empty()) {
        // The set is sorted, so the option named is the first by spelling, not by position:
        // `--replay f --seed 1 --fps 30` complains about --fps. Options not listed here are
        // refused, so a new one that only affects display must be added to this list.
        for (const std::string& a : given)
            if (a.rfind("--", 0) == 0 && a != "--replay" && a != "--headless" && a != "--window" && a != "--speed" &&
                a != "--report" && a != "--help") {
                r.error = "--replay takes the run's options from the file; " + a +
                          " does not go with it (only --headless, --window, --speed and --report do)";
                break;
            }
    }
    // Goes by presence, not value, so even `--speed 1`, the default pace, is refused without a
    // replay.
    if (r.error.empty() && given.count("--speed") && o.replay.empty()) r.error = "--speed needs --replay";
    if (r.error.empty() && given.count("--speed") && o.headless)
        r.error = "--speed paces a replay in the window; a headless replay runs as fast as it can";
    // An else-if chain, so one clash is reported at a time, the earliest in this order. The stats
    // interval is compared here because --fps may follow it: at 60 frames per second a frame lasts
    // about 0.0167 s, so 0.01 is refused and 0.02 passes. A screenshot time equal to --seconds is
    // still allowed; only a later one fails.
    if (r.error.empty()) {
        if (o.window && o.headless)
            r.error = "--window and --headless exclude each other";
        else if (o.viewer && o.demo)
            r.error = "--viewer and --demo exclude each other";
        else if (o.autoplay && (o.viewer || o.demo))
            r.error = "--autoplay plays the game, not --viewer or --demo";
        else if (o.autoplay && o.window)
            r.error = "--autoplay runs headless, without --window";
        else if (o.character && !o.autoplay && o.strip.empty())
            r.error = "--character needs --autoplay or --strip";
        else if (!o.strip.empty() && (o.screenshot.empty() || o.autoplay || o.viewer || o.demo || o.window ||
                                      !o.record.empty()))
            r.error = "--strip needs --screenshot, and runs headless without --autoplay, --viewer, --demo or --record";
        else if (o.level && o.mode == 0)
            r.error = "--level plays a story level; it does not go with --mode free";
        else if (o.statsEvery > 0 && o.statsEvery < 1.0 / o.fps)
            r.error = "--stats-every must be at least one frame (1/" + std::to_string(o.fps) + " s at --fps " +
                      std::to_string(o.fps) + ")";
        else if (atGiven && o.screenshot.empty())
            r.error = "--at needs --screenshot";
        else if (!o.screenshot.empty() && o.seconds && o.screenshotAt > *o.seconds)
            r.error = "--at is after the end of the run (--seconds)";
    }
    return r;
}

}  // namespace app
