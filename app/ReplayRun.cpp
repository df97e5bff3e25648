/*
 * Records a run so that it can be repeated, and plays a recording back in temporary folders of its
 * own. A recording captures its header when constructed and gives the recorder the state hash
 * function; the player gets the same function, so both sides measure the game alike. A replay
 * session must be opened first, since its options, folders, clock and player all come from the
 * file read then. At the end the run's report, status and state are compared with the recorded
 * ones, and destroying the session restores the process's folders.
 */
#include "app/ReplayRun.h"

#include <unistd.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <ostream>

#include "combat/HealthManager.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "engine/scene/SceneManager.h"
#include "engine/storage/Files.h"
#include "engine/storage/Paths.h"
#include "engine/storage/Settings.h"
#include "game_flow/GameManager.h"
#include "game_flow/SaveData.h"
#include "hero/Manager.h"

namespace app {

namespace {

// FNV-1a, 64 bits.
struct Hasher {
    uint64_t h = 1469598103934665603ull;
    // Multiplying after each XOR makes the order of the bytes count, not just their values.
    void Bytes(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ull;
        }
    }
    // Hashes the value's raw bytes, so T must have no padding or pointers in it. Strings take the
    // overload below, because the bytes of a std::string object include an address.
    template <typename T>
    void Add(const T& v) {
        Bytes(&v, sizeof v);
    }
    void Add(const std::string& s) { Bytes(s.data(), s.size()); }
};

std::string Hex16(uint64_t v) {
    char b[17];
    std::snprintf(b, sizeof b, "%016llx", static_cast<unsigned long long>(v));
    return b;
}

// Counts on from the recorded start by the engine's run time instead of reading the system clock,
// so a replay sees the recorded times: a start of 1000000 ms and 2.5 s of run time give 1002500
// ms. The function holds its own copy of the start and may outlive its maker.
engine::DesktopNotifications::Clock ClockFrom(int64_t startedMs) {
    return [startedMs] {
        const auto since = std::chrono::milliseconds(startedMs) +
                           std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::duration<double>(engine::Time::realtimeAsDouble()));
        return engine::WallClock::time_point(std::chrono::duration_cast<engine::WallClock::duration>(since));
    };
}

// Builds the end record that ReplaySession::Finish reads back by these keys. The hash is stored as
// hex text and compared there as text.
std::string EndText(const engine::Json& report, int status, uint64_t stateHash) {
    engine::Json j;
    j["report"] = ComparableReport(report);
    j["status"] = status;
    j["state"] = Hex16(stateHash);
    return j.dump();
}

// A failure to create the folder is not reported here; it shows as a failed write of the first
// file.
bool WriteFolder(const std::string& folder, const std::vector<FileCopy>& files, std::string& error) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (const FileCopy& f : files) {
        if (!SafeFileName(f.name)) continue;  // the reader refused these already
        if (!engine::Files::WriteAtomic(folder + "/" + f.name, f.content, &error)) return false;
    }
    return true;
}

// Fractions are dropped, not rounded: 125.9 gives "2:05".
std::string MinutesSeconds(double seconds) {
    const long s = static_cast<long>(seconds);
    char b[32];
    std::snprintf(b, sizeof b, "%ld:%02ld", s / 60, s % 60);
    return b;
}

}  // namespace

// Must only read the game, since a hash that changed anything would itself put a run out of step.
// Adding, removing or reordering values changes the result, so hashes recorded before such a
// change no longer match.
uint64_t GameStateHash() {
    Hasher h;
    h.Add(engine::Time::frameCount());
    h.Add(engine::Time::timeAsDouble());
    h.Add(engine::Time::realtimeAsDouble());
    h.Add(engine::Time::timeScale());
    // The random source's next number, drawn from a copy.
    std::mt19937_64 random = engine::Random::Engine();
    // Advancing the copy leaves the game's own generator where it was, however often the state is
    // hashed.
    h.Add(random());
    if (engine::Scene* scene = engine::SceneManager::GetActiveScene()) {
        h.Add(scene->name());
        h.Add(scene->ObjectCount());
        for (const auto& obj : scene->objects()) {
            h.Add(obj->activeSelf());
            const engine::Vec3 p = obj->transform().position();
            const engine::Quat q = obj->transform().rotation();
            // Bit patterns go in, so there is no tolerance: the smallest drift in a position
            // counts, and 0.0 differs from -0.0.
            for (float f : {p.x, p.y, p.z, q.x, q.y, q.z, q.w}) h.Add(std::bit_cast<uint32_t>(f));
        }
    }
    // Objects that do not exist at the moment add nothing, so the hash can also be taken when
    // there is no manager, health or save.
    if (const game::Manager* m = game::Manager::Instance.Get()) {
        h.Add(m->KillCount);
        h.Add(m->WaveCount);
    }
    if (const game::HealthManager* hm = game::HealthManager::Instance.Get()) h.Add(std::bit_cast<uint32_t>(hm->Health));
    if (const auto& save = game::SaveData::Instance) {
        h.Add(save->Level);
        h.Add(save->Coins);
    }
    const game::GameManager& gm = game::GameManager::Instance();
    h.Add(gm.CurrentLevel);
    h.Add(gm.CurrentPlayer);
    h.Add(gm.Objectives);
    h.Add(gm.GameStatus.value_or(""));
    return h.h;
}

std::string ReplayFolder() { return engine::Paths::Join(engine::Paths::PersistentDataFolder(), "replays"); }

// Clears what lives in process-wide objects and would otherwise carry over into the next run in
// the same process.
void ResetProcessState() {
    game::GameManager::Instance() = game::GameManager();
    game::SaveData::Instance.reset();
    engine::Settings::Reload();
    engine::Input::Reset();
    engine::Screen::Reset();
}

// Applied to the report when it is recorded and again when a replay is compared, so a difference
// in this one key does not count as a different ending.
engine::Json ComparableReport(const engine::Json& report) {
    engine::Json j = report;
    if (j.is_object()) j.erase("huge_page_heap");
    return j;
}

// --- Recording ---

RunRecording::RunRecording(const Options& options, bool window) {
    header_.version = GameVersion();
    header_.content = ContentDigest();
    header_.options = options;
    header_.startedMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                            engine::WallClock::now().time_since_epoch())
                            .count();
    header_.recordedIn = window ? "window" : "headless";
    // The folders are copied as they are now, so the recording has to be constructed before the
    // run writes to them.
    header_.data = FolderFiles(engine::Paths::PersistentDataFolder());
    header_.config = FolderFiles(engine::Paths::ConfigFolder());
    // The recorder receives finished header bytes; later changes to header_ would not reach it.
    recorder_ = std::make_unique<engine::ReplayRecorder>(HeaderBytes(header_), GameStateHash);
}

bool RunRecording::OpenFile(const std::string& path, std::string& error) { return recorder_->OpenFile(path, error); }

engine::DesktopNotifications::Clock RunRecording::Clock() const { return ClockFrom(header_.startedMs); }

// Stores a start that does not come from input as an action of its own; the handler in
// ReplaySession::Player recognises the same "start", "mode" and "level" keys.
void RunRecording::StartDirectly(int mode, int level) {
    engine::Json j;
    j["start"] = {{"mode", mode}, {"level", level}};
    recorder_->Action(j.dump());
}

bool RunRecording::Finish(const engine::Json& report, int status, uint64_t stateHash) {
    return recorder_->Finish(EndText(report, status, stateHash));
}

// On success `out` is the path of the new file, on failure the reason.
bool RunRecording::SaveKept(const engine::Json& report, std::string& out) {
    if (!recorder_->keptComplete()) {
        out = "this run is too long to keep";
        return false;
    }
    // A copy, so that the point to show from goes into this file alone and header_ stays as
    // recorded.
    ReplayHeader h = header_;
    const double now = engine::Time::realtimeAsDouble();
    // If kShownSeconds were 30, a save at 100 s would pass the frames before 70 s unseen, and a
    // save at 20 s would show the run from its start.
    h.showFrom = recorder_->FramesBefore(now > kShownSeconds ? now - kShownSeconds : 0.0);
    const std::string bytes =
        HeaderBytes(h) + recorder_->KeptWithEnd(EndText(report, 0, GameStateHash()));

    const std::string folder = ReplayFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::time_t t = std::time(nullptr);
    std::tm local{};
    localtime_r(&t, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string path = engine::Paths::Join(folder, std::string("replay-") + stamp + ".gsreplay");
    // Saves within one second share a stamp, so the second gets "-2", the third "-3" and so on.
    for (int n = 2; engine::Files::Exists(path) && n < 1000; ++n)
        path = engine::Paths::Join(folder, std::string("replay-") + stamp + "-" + std::to_string(n) + ".gsreplay");
    std::string error;
    if (!engine::Files::WriteAtomic(path, bytes, &error)) {
        out = error;
        return false;
    }
    out = path;
    return true;
}

// --- Replay ---

ReplaySession::~ReplaySession() {
    // An empty folder_ means that UseFolders made nothing and switched nothing.
    if (folder_.empty()) return;
    // Back to the folders the process had, and nothing of the replay left behind.
    if (previousData_) engine::Paths::SetDataFolder(*previousData_);
    if (previousConfig_) engine::Paths::SetConfigFolder(*previousConfig_);
    // Comes after the config folder is restored, so that the settings are read from there and not
    // from the replay's copy.
    engine::Settings::Reload();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
}

bool ReplaySession::Open(const std::string& path, std::string& error) {
    path_ = path;
    constexpr size_t kMaxReplayBytes = 256u << 20;
    auto bytes = engine::Files::ReadAll(path, kMaxReplayBytes);
    if (!bytes) {
        error = engine::Files::Exists(path) ? path + " cannot be read, or is larger than 256 MiB"
                                            : "there is no replay file " + path;
        return false;
    }
    // Moved into the member before parsing because records_ will point into bytes_, which must
    // then stay unchanged for as long as the session is used.
    bytes_ = std::move(*bytes);
    std::string why;
    if (!ReadReplayFile(bytes_, header_, records_, why)) {
        error = path + " " + why;
        return false;
    }
    error = IdentityMismatch(header_, path);
    if (!error.empty()) return false;
    // The records are scanned ahead of play: Player needs the number of playable frames, and
    // Finish needs to know whether and where the recording broke off.
    scan_ = engine::ScanReplay(records_);
    return true;
}

// What shapes play comes from the recording; how it is shown comes from the present command line.
// An option in neither group keeps its default, so a new one that affects play must pass through
// OptionsToJson and OptionsFromJson.
Options ReplaySession::RunOptions(const Options& cli) const {
    Options o = header_.options;
    o.headless = cli.headless;
    o.window = cli.window;
    o.speed = cli.speed;
    o.report = cli.report;
    o.replay = cli.replay;
    return o;
}

bool ReplaySession::UseFolders(std::string& error) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/gearshift-replay-XXXXXX";
    // mkdtemp replaces the X's in place and creates the folder for this user alone, so `pattern`
    // afterwards holds the real path.
    if (!::mkdtemp(pattern.data())) {
        error = "cannot make a private folder for the replay in " + std::string(tmp && *tmp ? tmp : "/tmp");
        return false;
    }
    // Set as soon as the folder exists, so the destructor removes it even when a write below
    // fails.
    folder_ = pattern;
    previousData_ = engine::Paths::PersistentDataFolder();
    previousConfig_ = engine::Paths::ConfigFolder();
    const std::string data = folder_ + "/data", config = folder_ + "/config";
    // Both copies are complete before the process is switched to them, so a failed write leaves
    // the current folders in use.
    if (!WriteFolder(data, header_.data, error) || !WriteFolder(config, header_.config, error)) return false;
    engine::Paths::SetDataFolder(data);
    engine::Paths::SetConfigFolder(config);
    engine::Settings::Reload();
    return true;
}

engine::DesktopNotifications::Clock ReplaySession::Clock() const { return ClockFrom(header_.startedMs); }

// The reference stays valid until the next call or the end of the session, and views records_, so
// Open must have succeeded. The callback is kept by the player and runs when a recorded start
// comes up.
engine::ReplayPlayer& ReplaySession::Player(std::function<void(int, int)> startDirectly) {
    auto onAction = [startDirectly](const std::string& text) {
        auto j = engine::JsonText::Parse(text);
        if (j && j->is_object() && j->contains("start") && (*j)["start"].is_object()) {
            const engine::Json& s = (*j)["start"];
            if (s.contains("mode") && s["mode"].is_number_integer() && s.contains("level") &&
                s["level"].is_number_integer()) {
                startDirectly(s["mode"].get<int>(), s["level"].get<int>());
                return;
            }
        }
        // An unknown action is logged and skipped; the replay goes on.
        engine::Log::Warning("The replay holds an action this build does not know: " + text.substr(0, 200));
    };
    player_ = std::make_unique<engine::ReplayPlayer>(records_, scan_.playableFrames, GameStateHash, onAction);
    return *player_;
}

// Returns 1 when play went out of step or ended differently, otherwise the run's own status.
// Divergence is checked first, because comparing the endings says little once play has parted from
// the recording.
int ReplaySession::Finish(const engine::Json& report, int status, uint64_t stateHash, std::ostream& out) {
    const uint64_t played = player_ ? player_->framesPlayed() : 0;
    const std::string what = std::to_string(played) + " frames (" + MinutesSeconds(engine::Time::timeAsDouble()) + " of play)";
    if (player_ && player_->outOfStepAt()) {
        out << "replay: out of step with the recording from frame " << player_->outOfStepAt()
            << " on (the game's state differs there); played " << what << std::endl;
        return 1;
    }
    // Scan offsets count from the first record, so the header's size is added to give a position
    // in the file: with a 317-byte header, a fault at 40 is reported as byte 357.
    const size_t base = bytes_.size() - records_.size();
    if (!scan_.ended) {
        if (scan_.fault == engine::ReplayDecoder::Fault::Damaged)
            out << "replay: " << path_ << " is damaged at byte " << base + scan_.faultOffset << " (" << scan_.error
                << "); played the " << what << " before it" << std::endl;
        else
            out << "replay: " << path_ << " stops at byte " << base + scan_.faultOffset << " (" << scan_.error
                << "); played its " << what << std::endl;
        return status;
    }
    auto end = engine::JsonText::Parse(scan_.endText);
    if (!end || !end->is_object() || !end->contains("report")) {
        out << "replay: played " << what << "; the recording's end cannot be read, so it is not compared" << std::endl;
        return status;
    }
    const engine::Json mine = ComparableReport(report);
    const engine::Json& theirs = (*end)["report"];
    std::string differences;
    // Builds entries such as "kills 12 (recorded 10)", joined by commas.
    auto differ = [&](const std::string& what, const std::string& now, const std::string& then) {
        differences += (differences.empty() ? "" : ", ") + what + " " + now + " (recorded " + then + ")";
    };
    // The first pass finds recorded keys that changed or are gone; the second adds those that only
    // this run has.
    if (mine.is_object() && theirs.is_object()) {
        for (const auto& [key, value] : theirs.items())
            if (!mine.contains(key) || mine[key] != value)
                differ(key, mine.contains(key) ? mine[key].dump() : "none", value.dump());
        for (const auto& [key, value] : mine.items())
            if (!theirs.contains(key)) differ(key, value.dump(), "none");
    }
    // State and status are compared only if the recording holds them in the expected kind; one
    // that lacks them can still match.
    if (end->contains("state") && (*end)["state"].is_string() && (*end)["state"].get<std::string>() != Hex16(stateHash))
        differ("state", Hex16(stateHash), (*end)["state"].get<std::string>());
    if (end->contains("status") && (*end)["status"].is_number_integer() && (*end)["status"].get<int>() != status)
        differ("exit status", std::to_string(status), std::to_string((*end)["status"].get<int>()));
    if (!differences.empty()) {
        out << "replay: ended otherwise than recorded: " << differences << std::endl;
        return 1;
    }
    out << "replay: " << what << " ended as recorded: " << mine.value("outcome", std::string("running")) << std::endl;
    return status;
}

}  // namespace app
