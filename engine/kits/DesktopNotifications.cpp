/*
 * Keeps a schedule of notifications in memory and mirrors it to a JSON file in the persistent data
 * folder. The constructor loads the file and quietly settles what fell due earlier; after that
 * Tick, Schedule and Replace deliver what is due with a banner and a received event. Changes to
 * channels and entries are followed by a Save of the whole schedule. A delivered entry stays in
 * the list, and holds its id, until it is cancelled or replaced.
 */
#include "engine/kits/DesktopNotifications.h"

#include <algorithm>
#include <climits>
#include <unordered_set>

#include "engine/core/Log.h"
#include "engine/kits/NotificationBanner.h"
#include "engine/storage/DataFolderLock.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "engine/storage/Paths.h"

namespace engine {

namespace {
// Anything finer than a millisecond is dropped, so a time read back from the file can differ from
// the scheduled one by less than a millisecond.
int64_t ToMillis(WallClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
// The milliseconds a time point of the clock can hold (about ±292 years around 1970 with the
// nanosecond clock).
constexpr int64_t kLatestMillis =
    std::chrono::duration_cast<std::chrono::milliseconds>(WallClock::duration::max()).count();
// The cast rounds toward zero, so both limits lie inside the clock's range and convert back
// without overflow.
constexpr int64_t kEarliestMillis =
    std::chrono::duration_cast<std::chrono::milliseconds>(WallClock::duration::min()).count();
// `ms` must be within [kEarliestMillis, kLatestMillis]: the conversion multiplies.
WallClock::time_point FromMillis(int64_t ms) {
    return WallClock::time_point(std::chrono::duration_cast<WallClock::duration>(std::chrono::milliseconds(ms)));
}
// A fire time of the file as milliseconds the clock can hold; `clamped` tells whether it moved.
int64_t ReadMillis(const Json& v, bool& clamped) {
    clamped = false;
    // Unsigned values are tested first because a huge one would turn negative as int64_t:
    // 18446744073709551615 would become -1 and pass for a time just before 1970.
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(kLatestMillis)) {
            clamped = true;
            return kLatestMillis;
        }
        return static_cast<int64_t>(u);
    }
    const int64_t ms = v.get<int64_t>();
    if (ms > kLatestMillis || ms < kEarliestMillis) {
        clamped = true;
        return ms > kLatestMillis ? kLatestMillis : kEarliestMillis;
    }
    return ms;
}
// An id of the file, or 0 when it is not one (ids run from 1 to the largest int).
int ReadId(const Json& v) {
    // The same care with large values: 2147483648 gives 0 instead of wrapping to a negative id. A
    // stored 0 also comes out as 0, so callers need only one test.
    if (v.is_number_unsigned()) return v.get<uint64_t>() <= static_cast<uint64_t>(INT_MAX) ? v.get<int>() : 0;
    const int64_t id = v.get<int64_t>();
    return id >= 1 && id <= INT_MAX ? static_cast<int>(id) : 0;
}
// Entries are only ever scheduled or delivered; Unknown is the answer for an id that is not held.
const char* StatusText(NotificationStatus s) { return s == NotificationStatus::Delivered ? "delivered" : "scheduled"; }

// The key is looked for first because reading a missing key of a const Json object is not allowed.
bool IsString(const Json& j, const char* key) { return j.contains(key) && j[key].is_string(); }
// Fractional numbers do not count, not even 1.0.
bool IsInt(const Json& j, const char* key) { return j.contains(key) && j[key].is_number_integer(); }
}  // namespace

DesktopNotifications::DesktopNotifications(Clock clock)
    : clock_(clock ? std::move(clock) : Clock([] { return WallClock::now(); })),
      path_(Paths::Join(Paths::PersistentDataFolder(), kFileName)) {
    Load();
    // Notifications that came due before this start are marked delivered without a banner or
    // event. This must follow Load, which fills the list.
    DeliverDue(false);
}

// The pointer leads into entries_, so it is good only until an entry is added or removed.
DesktopNotifications::Entry* DesktopNotifications::FindEntry(int id) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    return it == entries_.end() ? nullptr : &*it;
}

const DesktopNotifications::Entry* DesktopNotifications::FindEntry(int id) const {
    return const_cast<DesktopNotifications*>(this)->FindEntry(id);
}

int DesktopNotifications::NewId() {
    // Ids are never reused while a notification holds them; past the largest int they wrap.
    for (;;) {
        // The counter moves on before the test, so a held id is simply passed over: with nextId_
        // at 5 and 5 held, the result is 6 and nextId_ ends at 7.
        int id = nextId_;
        nextId_ = nextId_ == INT_MAX ? 1 : nextId_ + 1;
        if (!FindEntry(id)) return id;
    }
}

// Registering a known id overwrites that channel in place, so there is one channel per id.
void DesktopNotifications::RegisterChannel(const NotificationChannel& channel) {
    auto it = std::find_if(channels_.begin(), channels_.end(), [&](const auto& c) { return c.id == channel.id; });
    if (it != channels_.end())
        *it = channel;
    else
        channels_.push_back(channel);
    Save();
}

int DesktopNotifications::Schedule(const Notification& n, const std::string& channelId) {
    int id = NewId();
    entries_.push_back({id, channelId, n, NotificationStatus::Scheduled});
    Save();
    // A fire time already reached is delivered here, so the received event can be raised before
    // the caller has been given the id.
    DeliverDue(true);
    return id;
}

NotificationStatus DesktopNotifications::Status(int id) const {
    const Entry* e = FindEntry(id);
    return e ? e->status : NotificationStatus::Unknown;
}

void DesktopNotifications::Replace(int id, const Notification& n, const std::string& channelId) {
    if (id <= 0) {
        Log::Warning("A notification cannot be placed under id " + std::to_string(id));
        return;
    }
    // A held id is overwritten and goes back to scheduled, even if it had been delivered, so it
    // can fire again.
    if (Entry* e = FindEntry(id))
        *e = {id, channelId, n, NotificationStatus::Scheduled};
    else
        entries_.push_back({id, channelId, n, NotificationStatus::Scheduled});
    // Keeps the counter past ids chosen by the caller: placing id 10 while nextId_ is 3 moves it
    // to 11.
    if (id >= nextId_) nextId_ = id == INT_MAX ? 1 : id + 1;
    Save();
    DeliverDue(true);
}

// Removes the entry whether scheduled or delivered. An unknown id changes nothing, and the file is
// not written.
void DesktopNotifications::Cancel(int id) {
    auto it = std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    if (it == entries_.end()) return;
    entries_.erase(it, entries_.end());
    Save();
}

// Returns a copy, so later changes to the schedule do not reach it; delivered entries are found
// too.
std::optional<ReceivedNotification> DesktopNotifications::Find(int id) const {
    const Entry* e = FindEntry(id);
    if (!e) return std::nullopt;
    return ReceivedNotification{e->id, e->content, e->channelId};
}

void DesktopNotifications::Tick() { DeliverDue(true); }

// Works in two passes: it first marks and copies the due entries, then announces the copies. Code
// reacting to the event may schedule or cancel, which changes entries_, so announcing from inside
// the first loop could leave its iterator invalid.
void DesktopNotifications::DeliverDue(bool announce) {
    const WallClock::time_point now = clock_();
    std::vector<ReceivedNotification> due;
    for (Entry& e : entries_) {
        // A fire time equal to now counts as due.
        if (e.status != NotificationStatus::Scheduled || e.content.fireTime > now) continue;
        e.status = NotificationStatus::Delivered;
        due.push_back({e.id, e.content, e.channelId});
    }
    if (due.empty()) return;
    // Saved before anything is announced, so a game that ends during the announcements does not
    // deliver the same entries again at the next start.
    Save();
    if (!announce) return;
    for (const ReceivedNotification& n : due) {
        NotificationBanner::Show(n.content.title, n.content.text);
        RaiseReceived(n);
    }
}

void DesktopNotifications::Load() {
    // Only the copy that owns the data folder tidies up, since a temporary file may belong to a
    // save the owner is still making.
    if (DataFolderLock::MayWrite()) Files::RemoveStaleTemporaries(path_);
    Files::ReadResult read = Files::Read(path_);
    // No file is the normal state before the first save, so nothing is logged.
    if (read.status == Files::ReadStatus::Missing) return;
    if (read.status != Files::ReadStatus::Ok) {
        Log::Error("The notification schedule " + path_ + " is damaged (" +
                   (read.status == Files::ReadStatus::TooLarge ? std::string("too large") : "it cannot be read: " + read.error) +
                   "); it is read as empty");
        return;
    }
    LoadFromText(read.text);
}

void DesktopNotifications::LoadFromText(const std::string& text) {
    // Emptied before parsing, so every early return below leaves an empty schedule with ids
    // starting at 1.
    channels_.clear();
    entries_.clear();
    nextId_ = 1;
    std::string why;
    std::optional<Json> doc = JsonText::Parse(text, &why);
    // From here `why` decides the outcome: text in it means the document is refused, and empty
    // means its outer shape is sound. Single entries are judged later, each on its own.
    if (!doc)
        why = "not JSON: " + why;
    else if (!doc->is_object() || !IsInt(*doc, "nextId") || !doc->contains("channels") ||
             !(*doc)["channels"].is_array() || !doc->contains("notifications") || !(*doc)["notifications"].is_array())
        why = "not a notification schedule";
    else
        why.clear();
    if (!why.empty()) {
        Log::Error("The notification schedule " + path_ + " is damaged (" + why + "); it is read as empty");
        return;
    }

    int logged = 0, unlogged = 0;
    auto entryProblem = [&](const std::string& what, size_t index, const std::string& problem) {
        // Only the first kMaxEntryLines problems get their own line, so a badly damaged file
        // cannot flood the log; the rest are counted and summed up in one line at the end.
        // Positions are reported counting from 1.
        if (logged < kMaxEntryLines) {
            ++logged;
            Log::Warning("The notification schedule " + path_ + ": " + what + " " + std::to_string(index + 1) + " " +
                         problem);
        } else {
            ++unlogged;
        }
    };

    const Json& channels = (*doc)["channels"];
    for (size_t i = 0; i < channels.size(); ++i) {
        const Json& c = channels[i];
        // A bad channel costs only itself; the ones around it are still read.
        if (!c.is_object() || !IsString(c, "id") || !IsString(c, "name") || !IsString(c, "description") ||
            !IsInt(c, "importance")) {
            entryProblem("channel", i, "is damaged; it is skipped");
            continue;
        }
        const Json& importance = c["importance"];
        // Out-of-range levels are pulled to the nearest int instead of wrapping: 3000000000
        // becomes 2147483647, and -3000000000 becomes -2147483648 in the clamp below.
        const int64_t level = !importance.is_number_unsigned()               ? importance.get<int64_t>()
                              : importance.get<uint64_t>() > INT_MAX ? INT_MAX
                                                                      : static_cast<int64_t>(importance.get<uint64_t>());
        channels_.push_back({c["id"].get<std::string>(), c["name"].get<std::string>(),
                             c["description"].get<std::string>(),
                             static_cast<int>(std::clamp<int64_t>(level, INT_MIN, INT_MAX))});
    }

    // Ids seen so far, so a duplicate is found in constant time (a search per entry made a large
    // file take seconds).
    std::unordered_set<int> ids;
    const Json& list = (*doc)["notifications"];
    ids.reserve(list.size());
    entries_.reserve(list.size());
    int largest = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& n = list[i];
        // Types are checked for every field up front, because the get calls below would throw on a
        // value of the wrong type.
        const bool good = n.is_object() && IsInt(n, "id") && IsString(n, "channel") && IsString(n, "title") &&
                          IsString(n, "text") && IsString(n, "smallIcon") && IsString(n, "largeIcon") &&
                          IsInt(n, "fireTime") && IsString(n, "status");
        if (!good) {
            entryProblem("notification", i, "is damaged; it is skipped");
            continue;
        }
        const int id = ReadId(n["id"]);
        const std::string status = n["status"].get<std::string>();
        if (id == 0) {
            entryProblem("notification", i, "has no usable id; it is skipped");
            continue;
        }
        if (status != "scheduled" && status != "delivered") {
            entryProblem("notification", i, "(id " + std::to_string(id) + ") has an unknown status; it is skipped");
            continue;
        }
        // Comes after the other checks, so a skipped entry does not claim its id. With two usable
        // entries under one id, the first in the file is kept.
        if (!ids.insert(id).second) {
            entryProblem("notification", i, "repeats the id " + std::to_string(id) + "; it is skipped");
            continue;
        }
        bool clamped = false;
        const int64_t fireMillis = ReadMillis(n["fireTime"], clamped);
        // Unlike the problems above, this one does not drop the entry; it stays with the nearest
        // time that FromMillis can convert.
        if (clamped)
            entryProblem("notification", i,
                         "(id " + std::to_string(id) + ") has a fire time beyond what the clock can hold; it is read as " +
                             std::to_string(fireMillis));
        Entry e;
        e.id = id;
        e.channelId = n["channel"].get<std::string>();
        e.content = {n["title"].get<std::string>(), n["text"].get<std::string>(), n["smallIcon"].get<std::string>(),
                     n["largeIcon"].get<std::string>(), FromMillis(fireMillis)};
        e.status = status == "delivered" ? NotificationStatus::Delivered : NotificationStatus::Scheduled;
        largest = std::max(largest, e.id);
        entries_.push_back(std::move(e));
    }
    if (unlogged > 0)
        Log::Warning("The notification schedule " + path_ + " has " + std::to_string(unlogged) +
                     " more damaged entries; they are skipped or read as above");
    // An unusable counter falls back to 1 and is then raised past the largest id kept: a stored 3
    // with id 8 in the list gives 9.
    const int nextFromFile = ReadId((*doc)["nextId"]);
    nextId_ = nextFromFile > 0 ? nextFromFile : 1;
    // A stale counter must not hand out an id that is still held.
    if (largest >= nextId_) nextId_ = largest == INT_MAX ? 1 : largest + 1;
}

// Writes the full schedule each time, so the file does not depend on what earlier saves held.
void DesktopNotifications::Save() const {
    // A copy of the game that does not own the data folder keeps its schedule in memory.
    if (!DataFolderLock::MayWrite()) return;
    Json doc;
    doc["nextId"] = nextId_;
    Json channels = Json::array();
    for (const auto& c : channels_)
        channels.push_back({{"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", c.importance}});
    doc["channels"] = std::move(channels);
    Json list = Json::array();
    for (const Entry& e : entries_) {
        list.push_back({{"id", e.id},
                        {"channel", e.channelId},
                        {"title", e.content.title},
                        {"text", e.content.text},
                        {"smallIcon", e.content.smallIcon},
                        {"largeIcon", e.content.largeIcon},
                        {"fireTime", ToMillis(e.content.fireTime)},
                        {"status", StatusText(e.status)}});
    }
    doc["notifications"] = std::move(list);
    std::string error;
    // A failed write is only logged. The schedule in memory stands, and the next change tries to
    // write all of it again.
    if (!Files::WriteAtomic(path_, JsonText::Pretty(doc) + "\n", &error))
        Log::Error("Could not save the notification schedule: " + error);
}

}  // namespace engine
