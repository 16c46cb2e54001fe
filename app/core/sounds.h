#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/settings.h"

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

// What plays a wave file's bytes without holding up the caller, and the desktop's beep.
class AudioOutput {
  public:
    virtual ~AudioOutput() = default;
    virtual void Play(const std::vector<uint8_t>& wave) = 0;
    virtual void Beep() = 0;
};

// The sound card through Qt's audio output. A machine without an audio device is no error: the
// program stays silent and says so once in the run log.
std::shared_ptr<AudioOutput> SystemAudio();

// The sounds of the game events: each event's wave file is read and checked on first use and
// played from memory. An event whose file fails the check stays silent for the run (its problem
// is reported once); an event without a file beeps. Every request is counted, played or not.
class GameSounds {
  public:
    GameSounds() = default;
    virtual ~GameSounds() = default;

    // The switches and files the events use (the settings' copy), the output, and where
    // problems with a file are told.
    void Setup(game::SoundSettings* settings, std::shared_ptr<AudioOutput> output,
               std::function<void(const std::string&)> report);

    // Plays an event: nothing when the sounds or the event are off.
    virtual void Play(int event);
    // Plays a file (or beeps for none) whatever the switches say: the Sounds dialog's preview.
    void Preview(const std::filesystem::path& file);
    // Reads and checks a file; the problem text (empty when it may be played) comes back.
    static std::optional<std::vector<uint8_t>> LoadWave(const std::filesystem::path& file,
                                                        std::string& problem);
    // An event's file changed: its data is read again when next played.
    void Forget(int event);
    void ForgetAll();

    uint64_t Played(int event) const { return played_[Index(event)]; }

  private:
    static size_t Index(int event) {
        return event < 0 || event >= SoundEvent::Count ? 0 : static_cast<size_t>(event);
    }
    // Loads an event's data; false (and the problem told) when it cannot be played.
    bool Load(int event);

    game::SoundSettings* settings_ = nullptr;
    std::shared_ptr<AudioOutput> output_;
    std::function<void(const std::string&)> report_;
    std::array<std::optional<std::vector<uint8_t>>, SoundEvent::Count> data_;
    uint64_t played_[SoundEvent::Count] = {};
};

}  // namespace tvx::app
