#include "engine/kits/DesktopNotifications.h"

#include <algorithm>
#include <climits>

#include "engine/core/Log.h"
#include "engine/kits/NotificationBanner.h"
#include "engine/storage/Files.h"
#include "engine/storage/Json.h"
#include "engine/storage/Paths.h"

namespace engine {

namespace {
int64_t ToMillis(WallClock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}
WallClock::time_point FromMillis(int64_t ms) {
    return WallClock::time_point(std::chrono::duration_cast<WallClock::duration>(std::chrono::milliseconds(ms)));
}
const char* StatusText(NotificationStatus s) { return s == NotificationStatus::Delivered ? "delivered" : "scheduled"; }

bool IsString(const Json& j, const char* key) { return j.contains(key) && j[key].is_string(); }
bool IsInt(const Json& j, const char* key) { return j.contains(key) && j[key].is_number_integer(); }
}  // namespace

DesktopNotifications::DesktopNotifications(Clock clock)
    : clock_(clock ? std::move(clock) : Clock([] { return WallClock::now(); })),
      path_(Paths::Join(Paths::PersistentDataFolder(), kFileName)) {
    Load();
    DeliverDue(false);
}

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
        int id = nextId_;
        nextId_ = nextId_ == INT_MAX ? 1 : nextId_ + 1;
        if (!FindEntry(id)) return id;
    }
}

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
    if (Entry* e = FindEntry(id))
        *e = {id, channelId, n, NotificationStatus::Scheduled};
    else
        entries_.push_back({id, channelId, n, NotificationStatus::Scheduled});
    if (id >= nextId_) nextId_ = id == INT_MAX ? 1 : id + 1;
    Save();
    DeliverDue(true);
}

void DesktopNotifications::Cancel(int id) {
    auto it = std::remove_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.id == id; });
    if (it == entries_.end()) return;
    entries_.erase(it, entries_.end());
    Save();
}

std::optional<ReceivedNotification> DesktopNotifications::Find(int id) const {
    const Entry* e = FindEntry(id);
    if (!e) return std::nullopt;
    return ReceivedNotification{e->id, e->content, e->channelId};
}

void DesktopNotifications::Tick() { DeliverDue(true); }

void DesktopNotifications::DeliverDue(bool announce) {
    const WallClock::time_point now = clock_();
    std::vector<ReceivedNotification> due;
    for (Entry& e : entries_) {
        if (e.status != NotificationStatus::Scheduled || e.content.fireTime > now) continue;
        e.status = NotificationStatus::Delivered;
        due.push_back({e.id, e.content, e.channelId});
    }
    if (due.empty()) return;
    Save();
    if (!announce) return;
    for (const ReceivedNotification& n : due) {
        NotificationBanner::Show(n.content.title, n.content.text);
        RaiseReceived(n);
    }
}

void DesktopNotifications::Load() {
    if (!Files::Exists(path_)) return;
    std::optional<std::string> text = Files::ReadAll(path_);
    std::string why;
    std::optional<Json> doc;
    if (!text)
        why = "it cannot be read";
    else if (!(doc = JsonText::Parse(*text, &why)))
        why = "not JSON: " + why;
    else if (!doc->is_object() || !IsInt(*doc, "nextId") || !doc->contains("channels") ||
             !(*doc)["channels"].is_array() || !doc->contains("notifications") || !(*doc)["notifications"].is_array())
        why = "not a notification schedule";
    if (!why.empty()) {
        Log::Error("The notification schedule " + path_ + " is damaged (" + why + "); it is read as empty");
        return;
    }

    int skipped = 0;
    for (const Json& c : (*doc)["channels"]) {
        if (!c.is_object() || !IsString(c, "id") || !IsString(c, "name") || !IsString(c, "description") ||
            !IsInt(c, "importance")) {
            ++skipped;
            continue;
        }
        channels_.push_back({c["id"].get<std::string>(), c["name"].get<std::string>(),
                             c["description"].get<std::string>(), c["importance"].get<int>()});
    }
    int largest = 0;
    for (const Json& n : (*doc)["notifications"]) {
        bool good = n.is_object() && IsInt(n, "id") && IsString(n, "channel") && IsString(n, "title") &&
                    IsString(n, "text") && IsString(n, "smallIcon") && IsString(n, "largeIcon") &&
                    IsInt(n, "fireTime") && IsString(n, "status");
        int64_t id = good ? n["id"].get<int64_t>() : 0;
        std::string status = good ? n["status"].get<std::string>() : "";
        if (!good || id <= 0 || id > INT_MAX || FindEntry(static_cast<int>(id)) ||
            (status != "scheduled" && status != "delivered")) {
            ++skipped;
            continue;
        }
        Entry e;
        e.id = static_cast<int>(id);
        e.channelId = n["channel"].get<std::string>();
        e.content = {n["title"].get<std::string>(), n["text"].get<std::string>(), n["smallIcon"].get<std::string>(),
                     n["largeIcon"].get<std::string>(), FromMillis(n["fireTime"].get<int64_t>())};
        e.status = status == "delivered" ? NotificationStatus::Delivered : NotificationStatus::Scheduled;
        largest = std::max(largest, e.id);
        entries_.push_back(std::move(e));
    }
    if (skipped > 0)
        Log::Warning("The notification schedule " + path_ + " has " + std::to_string(skipped) +
                     " damaged entries; they are skipped");
    int64_t next = (*doc)["nextId"].get<int64_t>();
    nextId_ = next >= 1 && next <= INT_MAX ? static_cast<int>(next) : 1;
    // A stale counter must not hand out an id that is still held.
    if (largest >= nextId_) nextId_ = largest == INT_MAX ? 1 : largest + 1;
}

void DesktopNotifications::Save() const {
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
    if (!Files::WriteAtomic(path_, JsonText::Pretty(doc) + "\n", &error))
        Log::Error("Could not save the notification schedule: " + error);
}

}  // namespace engine
