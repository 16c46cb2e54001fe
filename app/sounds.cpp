/*
 * Turns a sound name into its event number by searching the settings' list of names.
 */
#include "app/sounds.h"

#include "game/settings.h"

namespace tvx::app {

int SoundEventFromName(std::string_view name) {
    const auto& names = game::SoundSettings::EventNames;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace tvx::app
