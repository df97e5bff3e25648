// Where the game keeps its files: the persistent data folder and the settings folder.
//
// Data: --data-dir (SetDataFolder) > $GEARSHIFT_DATA_DIR > $XDG_DATA_HOME/gearshift > ~/.local/share/gearshift
// Config: $GEARSHIFT_CONFIG_DIR > $XDG_CONFIG_HOME/gearshift > ~/.config/gearshift
// Cache: SetCacheFolder > $GEARSHIFT_CACHE_DIR > $XDG_CACHE_HOME/gearshift > ~/.cache/gearshift
//   (what can be made again from the game's own content; deleting it is always safe)
// (~ is $HOME, else the home in the password database; XDG variables count only when absolute.)
#pragma once

#include <string>

namespace engine {

class Paths {
public:
    // The application's persistent data folder (created on first use).
    static std::string PersistentDataFolder();
    // The folder of the settings store (created on first use).
    static std::string ConfigFolder();
    // The folder of rebuildable files such as baked navigation meshes (created on first use).
    static std::string CacheFolder();
    // Overrides the data folder (the --data-dir option); empty clears the override.
    static void SetDataFolder(const std::string& dir);
    static void SetConfigFolder(const std::string& dir);
    static void SetCacheFolder(const std::string& dir);
    // Joins with the platform's separator.
    static std::string Join(const std::string& folder, const std::string& file);
};

}  // namespace engine
