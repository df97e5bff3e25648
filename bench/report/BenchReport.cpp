// Reads Google Benchmark's JSON output, prints each figure beside its target (pass or miss), and
// writes the table back into the same file under "targets".
//
//   gearshift_bench_report build/bench/results.json
//
// Exit status: 0 when every target is met, 1 when one is missed or its benchmark did not run,
// 2 when the file cannot be read or written.
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

using Json = nlohmann::ordered_json;

namespace {

// A figure read from one benchmark: its median (or its only run when it has no aggregates).
struct Source {
    // Matched as plain text, so a number at its end needs the closing slash: "waves:10" would also
    // match "waves:100/", while "waves:10/" cannot.
    std::string prefix;  // start of the run name
    // The two time fields come back converted to seconds; a counter comes back exactly as the
    // benchmark stored it.
    std::string field;   // "real_time" or a counter
};

// AtMost and AtLeast rows decide the exit status, and a figure equal to the target meets it.
// Reported rows are only shown, even when they have no figure.
enum class Goal { AtMost, AtLeast, Reported };

// One line of the table. The figure is a function, so building the rows reads nothing from the
// results; main calls it once per row.
struct Row {
    std::string work;
    std::string unit;
    // Times arrive in seconds, so 1e3 shows them in ms and 1e6 in us. Counters that already hold
    // the shown unit, such as navmesh_ms, take 1.0.
    double scale;  // figure in `unit` = value * scale
    Goal goal;
    // Given in `unit`, after scaling. Reported rows carry a 0 that is never compared and goes into
    // the JSON as null.
    double target;
    // Empty when a benchmark it needs is absent or failed, when the field is missing, or when a
    // derived figure would divide by zero or a negative value.
    std::function<std::optional<double>()> figure;
};

// Looks figures up in the parsed document without copying it. The document must outlive this
// object, and this object must outlive the rows, whose functions hold a reference to it.
class Results {
public:
    explicit Results(const Json& j) : j_(j) {}

    // The value of `field` in the median of the run whose name starts with `prefix`, in seconds
    // for times.
    std::optional<double> Get(const Source& s) const {
        // Stays null until a plain run matches; a median replaces that run and ends the search.
        // Other aggregates, such as the mean or the deviation, are passed over.
        const Json* pick = nullptr;
        if (!j_.contains("benchmarks")) return std::nullopt;
        for (const Json& b : j_["benchmarks"]) {
            // Aggregates add a suffix to "name" but share "run_name" with their repetitions, so
            // the latter is preferred for matching.
            const std::string run = b.value("run_name", b.value("name", ""));
            if (run.rfind(s.prefix, 0) != 0) continue;
            // A failed run met before a median makes the whole figure absent, even if an earlier
            // repetition succeeded, so its row reads "not run".
            if (b.value("error_occurred", false)) return std::nullopt;
            const std::string aggregate = b.value("aggregate_name", "");
            if (aggregate == "median") {
                pick = &b;
                break;
            }
            // Keeps the first plain run only. Later repetitions don't displace it, but the loop
            // goes on in case a median follows them.
            if (aggregate.empty() && !pick) pick = &b;
        }
        if (!pick || !pick->contains(s.field)) return std::nullopt;
        double v = (*pick)[s.field].get<double>();
        // Counters are left alone here whatever the run's time unit is. A real_time of 450 with
        // "us" becomes 0.00045 s, which a row with scale 1e3 shows as 0.45 ms.
        if (s.field == "real_time" || s.field == "cpu_time") v *= UnitSeconds(pick->value("time_unit", "ns"));
        return v;
    }

private:
    static double UnitSeconds(const std::string& unit) {
        if (unit == "ns") return 1e-9;
        if (unit == "us") return 1e-6;
        if (unit == "ms") return 1e-3;
        // Seconds, and also the fallback for a unit not listed above.
        return 1.0;
    }
    const Json& j_;
};

// Google Benchmark writes NaN and Infinity (a spread of zeros, say), which JSON has no words
// for: they read as null.
std::string WithoutNonFinite(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // Words are replaced only outside string literals, so a benchmark name or label containing
    // "inf" or "nan" comes through unchanged.
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            out += c;
            // An escaped character is copied together with its backslash; otherwise the quote in
            // \" would be taken for the end of the string and the rest of the text read inside
            // out.
            if (c == '\\' && i + 1 < text.size()) out += text[++i];
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        bool replaced = false;
        // The signed forms are listed so that the minus goes too: replacing just the NaN of "-NaN"
        // would leave "-null", which is not JSON. The unquoted words of valid JSON (true, false,
        // null) contain none of these.
        for (const char* word : {"-NaN", "NaN", "-Infinity", "Infinity", "-nan", "nan", "-inf", "inf"}) {
            const size_t n = std::char_traits<char>::length(word);
            if (text.compare(i, n, word) == 0) {
                out += "null";
                // The loop's own ++i steps over the last character: for "-NaN" at 10, i becomes 13
                // here and 14 at the next turn.
                i += n - 1;
                replaced = true;
                break;
            }
        }
        if (!replaced) out += c;
    }
    return out;
}

// Gives about three significant digits by choosing the decimals from the size: 1234.5 prints
// without decimals, 12.34 as 12.3, 1.234 as 1.23 and 0.06 as 0.060. The size is taken without its
// sign, so negative differences get the same precision.
std::string Format(double v) {
    char buf[32];
    const double a = std::fabs(v);
    std::snprintf(buf, sizeof buf, a >= 100 ? "%.0f" : a >= 10 ? "%.1f" : a >= 1 ? "%.2f" : "%.3f", v);
    return buf;
}

// The table in printing order; names indented by two spaces belong to the row above them. The
// returned functions refer to `r`, so it must still exist when they are called.
std::vector<Row> Rows(const Results& r) {
    auto get = [&r](std::string prefix, std::string field) {
        // Prefix and field are captured by value because the function runs long after this call's
        // arguments are gone.
        return [&r, prefix, field]() { return r.Get({prefix, field}); };
    };
    // The numbers in the variable names count enemies, those in the run names count waves of ten.
    const std::string frame0 = "BM_FreeRoamFrame/waves:0/", frame100 = "BM_FreeRoamFrame/waves:10/",
                      frame1000 = "BM_FreeRoamFrame/waves:100/";
    // Cost per enemy: the frame above the empty city's, per enemy; 1000 against 100.
    auto perEnemyRatio = [&r, frame0, frame100, frame1000]() -> std::optional<double> {
        auto t0 = r.Get({frame0, "real_time"}), t1 = r.Get({frame100, "real_time"}), t2 = r.Get({frame1000, "real_time"});
        auto n1 = r.Get({frame100, "enemies"}), n2 = r.Get({frame1000, "enemies"});
        // The last test keeps the divisor positive: if the frame with 100 enemies is no slower
        // than the empty one, there is no cost per enemy to compare with.
        if (!t0 || !t1 || !t2 || !n1 || !n2 || *n1 <= 0 || *n2 <= 0 || *t1 <= *t0) return std::nullopt;
        // With frames of 0.1, 0.5 and 5.1 ms for 0, 100 and 1000 enemies, this is (5.0 / 1000) /
        // (0.4 / 100) = 1.25, over the limit of 1.2. A value of 1 means the cost grows in step
        // with the number of enemies.
        return ((*t2 - *t0) / *n2) / ((*t1 - *t0) / *n1);
    };
    auto perEnemy = [&r, frame0](std::string frame) {
        return [&r, frame0, frame]() -> std::optional<double> {
            auto t0 = r.Get({frame0, "real_time"}), t = r.Get({frame, "real_time"}), n = r.Get({frame, "enemies"});
            if (!t0 || !t || !n || *n <= 0) return std::nullopt;
            // For example, 5.1 ms against 0.1 ms with 1000 enemies gives 5 us each. The result is
            // negative if the frame was measured faster than the empty one.
            return (*t - *t0) / *n;
        };
    };
    // Subtracts two separately measured runs on the disk, so the noise of both is in the result.
    auto flushAlone = [&r]() -> std::optional<double> {
        auto with = r.Get({"BM_SaveProgress/disk:1/flush:1", "real_time"});
        auto without = r.Get({"BM_SaveProgress/disk:1/flush:0", "real_time"});
        if (!with || !without) return std::nullopt;
        return *with - *without;
    };
    auto notificationRatio = [&r]() -> std::optional<double> {
        auto small = r.Get({"BM_NotificationScheduleLoad/entries:9500/", "real_time"});
        auto large = r.Get({"BM_NotificationScheduleLoad/entries:95000/", "real_time"});
        if (!small || !large || *small <= 0) return std::nullopt;
        // The divisors repeat the entry counts in the run names and must change with them. Loads
        // of 10 ms and 120 ms give 1.2: twelve times the time for ten times the entries.
        return (*large / 95000.0) / (*small / 9500.0);
    };
    // Both sources should be in the same unit, so that it cancels out and the row can use a scale
    // of 1.0.
    auto ratio = [&r](Source a, Source b) {
        return [&r, a, b]() -> std::optional<double> {
            auto x = r.Get(a), y = r.Get(b);
            if (!x || !y || *y <= 0) return std::nullopt;
            return *x / *y;
        };
    };
    // Left open at the end: each row appends its number and the closing slash.
    const std::string fov = "BM_FieldOfViewSingleTarget100/extra:";
    const std::string rendered = "BM_GamePlayRenderedFrame/waves:";
    return {
        {"Free-roam frame, 100 enemies (ten waves) fighting, traffic", "ms", 1e3, Goal::AtMost, 0.6,
         get(frame100, "real_time")},
        {"Free-roam frame, 1000 enemies (a hundred waves)", "ms", 1e3, Goal::AtMost, 5.0, get(frame1000, "real_time")},
        {"Free-roam frame without enemies (city, hero, traffic)", "ms", 1e3, Goal::Reported, 0, get(frame0, "real_time")},
        {"  cost per enemy at 100 (frame above the empty one)", "us", 1e6, Goal::Reported, 0, perEnemy(frame100)},
        {"  cost per enemy at 1000", "us", 1e6, Goal::Reported, 0, perEnemy(frame1000)},
        {"  cost per enemy, 1000 against 100", "x", 1.0, Goal::AtMost, 1.2, perEnemyRatio},
        {"A minute of 1000 enemies, played 9 times, each frame's least thread CPU time: median", "ms", 1.0,
         Goal::Reported, 0, get("BM_FreeRoamFrameSpread/", "median_ms")},
        {"  the worst frame", "ms", 1.0, Goal::Reported, 0, get("BM_FreeRoamFrameSpread/", "worst_ms")},
        {"  the worst frame against the median", "x", 1.0, Goal::AtMost, 2.0,
         get("BM_FreeRoamFrameSpread/", "worst_over_median")},
        {"  the nine plays alike, frame by frame (1 = yes)", "", 1.0, Goal::AtLeast, 1.0,
         get("BM_FreeRoamFrameSpread/", "plays_alike")},
        {"  the first play alone: worst frame against its median", "x", 1.0, Goal::Reported, 0,
         get("BM_FreeRoamFrameSpread/", "one_play_worst_over_median")},
        {"FieldOfView single-target search, 100 enemies in 200 units", "us", 1e6, Goal::AtMost, 2.0,
         get(fov + "0/", "per_search")},
        {"  with 120 far colliders on the target layer", "us", 1e6, Goal::Reported, 0, get(fov + "120/", "per_search")},
        {"  with 400 far colliders on the target layer", "us", 1e6, Goal::Reported, 0, get(fov + "400/", "per_search")},
        {"  400 far colliders against none", "x", 1.0, Goal::AtMost, 1.5,
         ratio({fov + "400/", "per_search"}, {fov + "0/", "per_search"})},
        {"SaveProgress, full roster, no flush (memory file system)", "us", 1e6, Goal::AtMost, 100.0,
         get("BM_SaveProgress/disk:0/flush:0", "real_time")},
        {"SaveProgress, full roster, no flush (disk: rename writes back)", "us", 1e6, Goal::Reported, 0,
         get("BM_SaveProgress/disk:1/flush:0", "real_time")},
        {"SaveProgress, full roster, with the flush to disk", "us", 1e6, Goal::Reported, 0,
         get("BM_SaveProgress/disk:1/flush:1", "real_time")},
        {"  the flush alone", "us", 1e6, Goal::Reported, 0, flushAlone},
        {"Loading a notification schedule of 95,000 entries", "ms", 1e3, Goal::AtMost, 1000.0,
         get("BM_NotificationScheduleLoad/entries:95000/", "real_time")},
        {"  time per entry, 95,000 against 9,500 entries", "x", 1.0, Goal::AtMost, 1.5, notificationRatio},
        {"Message by name to an object with ten components", "ns", 1e9, Goal::AtMost, 100.0,
         get("BM_MessageByName", "real_time")},
        {"Delayed call by name, scheduled and fired", "ns", 1e9, Goal::AtMost, 250.0,
         get("BM_DelayedCallScheduleAndFire", "ns_per_call")},
        {"Resuming a waiting timed sequence", "ns", 1e9, Goal::AtMost, 100.0,
         get("BM_SequenceResume", "ns_per_resume")},
        {"Loading the gameplay scene (free roam), baked navigation mesh", "ms", 1e3, Goal::AtMost, 40.0,
         get("BM_GamePlaySceneLoad/story:0/warm:1/", "real_time")},
        {"  the same for story level 1", "ms", 1e3, Goal::AtMost, 40.0,
         get("BM_GamePlaySceneLoad/story:1/warm:1/", "real_time")},
        {"  free roam on a first run (the mesh built and baked)", "ms", 1e3, Goal::AtMost, 150.0,
         get("BM_GamePlaySceneLoad/story:0/warm:0/", "real_time")},
        {"  of which the navigation mesh", "ms", 1.0, Goal::Reported, 0,
         get("BM_GamePlaySceneLoad/story:0/warm:0/", "navmesh_ms")},
        {"  story level 1 on a first run", "ms", 1e3, Goal::AtMost, 150.0,
         get("BM_GamePlaySceneLoad/story:1/warm:0/", "real_time")},
        {"Headless autoplay of free roam, 100 enemies, against real time", "x", 1.0, Goal::AtLeast, 25.0,
         get("BM_HeadlessAutoplayFreeRoam/waves:10/", "x_realtime")},
        {"  the same run with nobody playing", "x", 1.0, Goal::Reported, 0,
         get("BM_HeadlessFreeRoam/waves:10/", "x_realtime")},
        {"Rendered frame, collection and submission: story level 1", "us", 1e6, Goal::Reported, 0,
         get("BM_StoryLevel1RenderedFrame/", "real_time")},
        {"  draw calls", "", 1.0, Goal::AtMost, 150.0, get("BM_StoryLevel1RenderedFrame/", "draw_calls")},
        {"Rendered frame, collection and submission: 100 enemies", "ms", 1e3, Goal::AtMost, 0.3,
         get(rendered + "10/", "real_time")},
        {"  draw calls", "", 1.0, Goal::AtMost, 150.0, get(rendered + "10/", "draw_calls")},
        {"Rendered frame, collection and submission: 1000 enemies", "ms", 1e3, Goal::AtMost, 2.0,
         get(rendered + "100/", "real_time")},
        {"  draw calls", "", 1.0, Goal::AtMost, 300.0, get(rendered + "100/", "draw_calls")},
        {"  the city alone (no enemies)", "ms", 1e3, Goal::Reported, 0, get(rendered + "0/", "real_time")},
        {"Gameplay frame at 1280x720, Mesa software OpenGL", "ms", 1e3, Goal::Reported, 0,
         get("BM_GamePlayFrameSoftwareGL/", "real_time")},
        {"  its draw calls", "", 1.0, Goal::Reported, 0, get("BM_GamePlayFrameSoftwareGL/", "draw_calls")},
        // Bodies: the animators are in every simulated frame; a pose only in a drawn one.
        {"Animating 100 enemy bodies, animators (simulated frame)", "ms", 1e3, Goal::AtMost, 0.06,
         get("BM_AnimateEnemyBodies/bodies:100/drawn:0/", "real_time")},
        {"  the same posed for drawing (clips, blends, joints, collection)", "ms", 1e3, Goal::Reported, 0,
         get("BM_AnimateEnemyBodies/bodies:100/drawn:1/", "real_time")},
        {"Animating 1000 enemy bodies, animators (simulated frame)", "ms", 1e3, Goal::AtMost, 0.5,
         get("BM_AnimateEnemyBodies/bodies:1000/drawn:0/", "real_time")},
        {"  the same posed for drawing", "ms", 1e3, Goal::Reported, 0,
         get("BM_AnimateEnemyBodies/bodies:1000/drawn:1/", "real_time")},
    };
}

}  // namespace

// Reads and repairs the text, evaluates each row once for both the printed table and the JSON
// table, then rewrites the input. Status 2 for a failed write comes before the verdict on the
// targets.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RESULTS.json\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    // Declared outside the block below because `results` refers to it, while the input stream
    // closes at the block's end, before the same path is opened for writing.
    Json j;
    {
        std::ifstream in(path);
        if (!in) {
            std::fprintf(stderr, "gearshift_bench_report: cannot read %s\n", path.c_str());
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        // The final false turns exceptions off: malformed text yields a discarded value, tested
        // next. The object test also matters, since "targets" can only be added to an object.
        j = Json::parse(WithoutNonFinite(text.str()), nullptr, false);
        if (j.is_discarded() || !j.is_object()) {
            std::fprintf(stderr, "gearshift_bench_report: %s is not benchmark JSON\n", path.c_str());
            return 2;
        }
    }
    Results results(j);
    // Kept apart from `j` until every figure has been read, so the document does not change while
    // the rows look things up in it.
    Json table = Json::array();
    bool allMet = true;
    std::ostringstream out;
    char line[256];
    std::snprintf(line, sizeof line, "%-64s %12s %12s  %s\n", "Work", "Figure", "Target", "");
    out << line << std::string(98, '-') << "\n";
    for (const Row& row : Rows(results)) {
        std::optional<double> v = row.figure();
        std::string figure = v ? Format(*v * row.scale) + " " + row.unit : "-";
        std::string target = row.goal == Goal::AtMost    ? "<= " + Format(row.target) + " " + row.unit
                             : row.goal == Goal::AtLeast ? ">= " + Format(row.target) + " " + row.unit
                                                         : "reported";
        std::string status;
        if (row.goal == Goal::Reported) {
            status = v ? "" : "not run";
        } else if (!v) {
            // A missing figure fails a row that has a target, so a benchmark that was filtered out
            // or renamed cannot pass unnoticed.
            status = "not run";
            allMet = false;
        } else {
            const double f = *v * row.scale;
            // Compares the unrounded figure, so 0.6004 ms against 0.6 is a miss although both
            // print as 0.600. Reported rows were handled above, which leaves only AtLeast for the
            // second case.
            const bool met = row.goal == Goal::AtMost ? f <= row.target : f >= row.target;
            status = met ? "pass" : "MISS";
            allMet = allMet && met;
        }
        // The widths pad but do not cut: a description longer than 64 characters pushes its own
        // columns to the right.
        std::snprintf(line, sizeof line, "%-64s %12s %12s  %s\n", row.work.c_str(), figure.c_str(), target.c_str(),
                      status.c_str());
        out << line;
        Json e;
        e["work"] = row.work;
        // Stored in the row's unit like the printed figure, but at full precision; null when there
        // is none.
        e["figure"] = v ? Json(*v * row.scale) : Json();
        e["unit"] = row.unit;
        e["target"] = row.goal == Goal::Reported ? Json() : Json(row.target);
        e["goal"] = row.goal == Goal::AtMost ? "at most" : row.goal == Goal::AtLeast ? "at least" : "reported";
        e["status"] = status;
        table.push_back(std::move(e));
    }
    std::cout << out.str();
    // Assigning replaces the table of an earlier run, so repeating the report on one file does not
    // pile up rows.
    j["targets"] = std::move(table);
    // Opening empties the file, so this waits until the figures are read and the table has been
    // printed.
    std::ofstream o(path, std::ios::trunc);
    o << j.dump(2) << "\n";
    if (!o) {
        std::fprintf(stderr, "gearshift_bench_report: cannot write %s\n", path.c_str());
        return 2;
    }
    return allMet ? 0 : 1;
}
