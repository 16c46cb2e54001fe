#pragma once

#include <cstdint>
#include <string_view>

namespace tvx::app {

// The game's sound events, numbered as the settings list them.
namespace SoundEvent {
inline constexpr int Warning = 0;
inline constexpr int NewGame = 1;
inline constexpr int Move = 2;
inline constexpr int Capture = 3;
inline constexpr int Castle = 4;
inline constexpr int Question = 5;
inline constexpr int Resign = 6;
inline constexpr int DrawOffer = 7;
inline constexpr int Draw = 8;
inline constexpr int NoDraw = 9;
inline constexpr int Win = 10;
inline constexpr int Tick = 11;
inline constexpr int TimeUp = 12;
inline constexpr int SetClock = 13;
inline constexpr int Count = 14;
}  // namespace SoundEvent

// The event of a sound name ("Tick", "Set Clock"); -1 for an unknown name.
int SoundEventFromName(std::string_view name);

// Plays the sound of an event. The program's player makes no sound yet: it only counts what it
// was asked to play, which the tests read.
class GameSounds {
  public:
    virtual ~GameSounds() = default;
    virtual void Play(int event) { ++played_[Index(event)]; }
    uint64_t Played(int event) const { return played_[Index(event)]; }

  private:
    static int Index(int event) { return event < 0 || event >= SoundEvent::Count ? 0 : event; }
    uint64_t played_[SoundEvent::Count] = {};
};

}  // namespace tvx::app
