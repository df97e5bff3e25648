/*
 * Turns the progress record into JSON text and back, and applies the changes play makes to it:
 * coins and unlocked levels. Writing goes from the record through ToJson to ToText; reading goes
 * from text through the parser into a checked copy, which replaces the record at the end. The
 * methods that change coins and levels start from the clamped values, so an unusable stored value
 * is replaced by the first change that goes through.
 */
#include "game_flow/SaveData.h"

#include <limits>

namespace game {

using engine::Json;

namespace {

bool ReadInt32(const Json& v, int32_t& out) {
    // Only integers: 3.0 or 1e2 in a file this game wrote means someone edited it.
    if (v.is_number_unsigned()) {
        // Unsigned values are tested first because a huge one such as 18446744073709551615,
        // fetched as int64_t, would turn into -1 and pass the range test below.
        uint64_t u = v.get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
        out = static_cast<int32_t>(u);
        return true;
    }
    if (v.is_number_integer()) {
        int64_t s = v.get<int64_t>();
        if (s < std::numeric_limits<int32_t>::min() || s > std::numeric_limits<int32_t>::max()) return false;
        out = static_cast<int32_t>(s);
        return true;
    }
    return false;
}

// Lets a check in ReadFrom reject the text in one statement; the reason is stored only if the
// caller asked for it.
bool Fail(std::string* why, const std::string& text) {
    if (why) *why = text;
    return false;
}

}  // namespace

SaveData::SaveData(int32_t levels, int32_t coins, std::optional<std::vector<PlayerSaveableAttributes>> playerList)
    : Level(levels), Coins(coins), players(std::move(playerList)) {}

void SaveData::AddCoins(int32_t coins) {
    // Two 32-bit values: their sum cannot overflow 64 bits.
    const int64_t sum = static_cast<int64_t>(Balance()) + coins;
    // With a balance of 10, -25 gives -15 and stores 0. A stored Coins of -5 counts as 0, so
    // adding 7 gives 7, not 2.
    const int64_t most = std::numeric_limits<int32_t>::max();
    Coins = static_cast<int32_t>(sum < 0 ? 0 : (sum > most ? most : sum));
}

bool SaveData::UnlockAfter(int32_t playedLevel) {
    const int32_t unlocked = UnlockedLevels();
    // With Level 4, only playedLevel 4 passes and makes it 5; replaying level 2 unlocks nothing.
    // The limit test keeps the increment from overflowing.
    if (playedLevel != unlocked || unlocked == std::numeric_limits<int32_t>::max()) return false;
    Level = unlocked + 1;
    return true;
}

Json SaveData::ToJson() const {
    Json j = Json::object();
    j["Level"] = Level;
    j["Coins"] = Coins;
    Json list = Json::array();
    // An absent roster prints like an empty one, so a record read back from this text has players
    // set, though empty.
    if (players) {
        for (const PlayerSaveableAttributes& p : *players) {
            Json e = Json::object();
            e["Name"] = p.Name;
            e["Locked"] = p.Locked;
            list.push_back(std::move(e));
        }
    }
    j["players"] = std::move(list);
    j["hashOfSaveData"] = hashOfSaveData.value_or("");
    return j;
}

std::string SaveData::ToText() const { return engine::JsonText::Pretty(ToJson()); }

bool SaveData::ReadFrom(const std::string& text, std::string* why) {
    std::string parseError;
    std::optional<Json> parsed = engine::JsonText::Parse(text, &parseError);
    if (!parsed) return Fail(why, "not JSON: " + parseError);
    const Json& j = *parsed;
    if (!j.is_object()) return Fail(why, "not a JSON object");

    // Read into a copy so a bad member leaves the record as it was.
    SaveData next = *this;
    // The number check runs only when the member is found; a missing one keeps the value copied
    // from the record.
    if (auto it = j.find("Level"); it != j.end() && !ReadInt32(*it, next.Level))
        return Fail(why, "Level is not a 32-bit integer");
    if (auto it = j.find("Coins"); it != j.end() && !ReadInt32(*it, next.Coins))
        return Fail(why, "Coins is not a 32-bit integer");
    if (auto it = j.find("players"); it != j.end()) {
        if (!it->is_array()) return Fail(why, "players is not an array");
        std::vector<PlayerSaveableAttributes> list;
        list.reserve(it->size());
        for (const Json& e : *it) {
            if (!e.is_object()) return Fail(why, "an entry of players is not an object");
            PlayerSaveableAttributes p;
            if (auto n = e.find("Name"); n != e.end()) {
                if (!n->is_string()) return Fail(why, "a player's Name is not a string");
                p.Name = n->get<std::string>();
            }
            if (auto l = e.find("Locked"); l != e.end()) {
                if (!l->is_boolean()) return Fail(why, "a player's Locked is not true or false");
                p.Locked = l->get<bool>();
            }
            list.push_back(std::move(p));
        }
        // The list replaces the old one whole, without merging entries by name.
        next.players = std::move(list);
    }
    if (auto it = j.find("hashOfSaveData"); it != j.end()) {
        if (!it->is_string()) return Fail(why, "hashOfSaveData is not a string");
        next.hashOfSaveData = it->get<std::string>();
    }
    *this = std::move(next);
    return true;
}

}  // namespace game
