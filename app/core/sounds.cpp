/*
 * Turns numbered game events into sound. A request enters through GameSounds::Play, which counts
 * it, consults the switches and takes the wave bytes from a per-event cache that Load fills on
 * first use. The bytes then go to an AudioOutput, here one built on Qt that plays without
 * blocking. Setup supplies settings, output and problem reporter, so it has to run before an event
 * can be heard. Preview shares the file check with Play but bypasses the switches, the count and
 * the cache.
 */
#include "app/core/sounds.h"

#include <QApplication>
#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QBuffer>
#include <QMediaDevices>
#include <QObject>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "support/wave.h"

namespace tvx::app {

// The match is exact and case-sensitive, and the position in EventNames is the event number.
// Callers have to test for -1 themselves, because GameSounds::Index would turn it into event 0.
int SoundEventFromName(std::string_view name) {
    const auto& names = game::SoundSettings::EventNames;
    for (size_t i = 0; i < names.size(); ++i) {
        if (names[i] == name) return static_cast<int>(i);
    }
    return -1;
}

// ---- The sound card ----

namespace {

class QtAudio final : public AudioOutput {
  public:
    void Play(const std::vector<uint8_t>& wave) override {
        const QAudioDevice device = QMediaDevices::defaultAudioOutput();
        if (device.isNull()) {
            SayOnce("no audio output device: the program stays silent");
            return;
        }
        support::WaveSound sound;
        if (!support::ReadWaveSound(wave, sound)) {
            SayOnce("a sound that is not PCM wave data is not played");
            return;
        }
        QAudioFormat format;
        format.setSampleRate(sound.SampleRate);
        format.setChannelCount(sound.Channels);
        // PCM wave data is unsigned at 8 bits and signed at 16 bits, hence the two different
        // sample types.
        format.setSampleFormat(sound.BitsPerSample == 8 ? QAudioFormat::UInt8
                                                        : QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) {
            SayOnce("the audio device does not take the sounds' format");
            return;
        }
        // Sink and buffer live until the sound has played.
        auto* sink = new QAudioSink(device, format, qApp);
        // As a child of the sink the buffer is deleted together with it. setData copies the
        // samples, so the caller's vector may change or go away while the sound plays.
        auto* buffer = new QBuffer(sink);
        buffer->setData(reinterpret_cast<const char*>(wave.data() + sound.DataOffset),
                        static_cast<qsizetype>(sound.DataSize));
        buffer->open(QIODevice::ReadOnly);
        // The sink turns idle once the buffer has run out. It is deleted through the event loop
        // because this handler runs inside the sink's own signal.
        QObject::connect(sink, &QAudioSink::stateChanged, sink, [sink](QAudio::State state) {
            if (state == QAudio::IdleState || state == QAudio::StoppedState) {
                sink->stop();
                sink->deleteLater();
            }
        });
        sink->start(buffer);
    }
    void Beep() override { QApplication::beep(); }

  private:
    void SayOnce(const char* text) {
        // One flag serves all the messages, so after the first problem a different one is not
        // printed either.
        if (said_) return;
        said_ = true;
        std::fprintf(stderr, "tavlix: %s\n", text);
    }
    bool said_ = false;
};

}  // namespace

std::shared_ptr<AudioOutput> SystemAudio() {
    return std::make_shared<QtAudio>();
}

// ---- The events ----

void GameSounds::Setup(game::SoundSettings* settings, std::shared_ptr<AudioOutput> output,
                       std::function<void(const std::string&)> report) {
    settings_ = settings;
    output_ = std::move(output);
    report_ = std::move(report);
    ForgetAll();
}

// The check's message is passed on even when the bytes are usable, so callers decide by the
// returned optional and not by an empty text.
std::optional<std::vector<uint8_t>> GameSounds::LoadWave(const std::filesystem::path& file,
                                                         std::string& problem) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        problem = "Can not read file";
        return std::nullopt;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    const support::WaveCheck check = support::CheckWave(bytes);
    problem = check.Message;
    if (!check.Usable) return std::nullopt;
    return bytes;
}

// A failed load leaves the cache entry empty, so calling again would read the file again. Play
// prevents that by switching the event off.
bool GameSounds::Load(int event) {
    std::optional<std::vector<uint8_t>>& data = data_[Index(event)];
    if (data) return true;
    const std::filesystem::path& file = settings_->Events[Index(event)].File;
    std::string problem;
    data = LoadWave(file, problem);
    if (!problem.empty() && report_) report_(file.string() + ": " + problem);
    return data.has_value();
}

void GameSounds::Play(int event) {
    ++played_[Index(event)];
    if (settings_ == nullptr || !output_ || !settings_->Enabled) return;
    game::SoundSettings::Event& e = settings_->Events[Index(event)];
    if (!e.Enabled) return;
    if (e.File.empty()) {
        output_->Beep();
        return;
    }
    // A file that fails to load leaves its event off for the rest of the run.
    e.Enabled = false;
    // Returning here keeps the switch off; it is turned on again only after a successful load.
    if (!Load(event)) return;
    e.Enabled = true;
    output_->Play(*data_[Index(event)]);
}

void GameSounds::Preview(const std::filesystem::path& file) {
    if (!output_) return;
    if (file.empty()) {
        output_->Beep();
        return;
    }
    std::string problem;
    const auto data = LoadWave(file, problem);
    if (!problem.empty() && report_) report_(file.string() + ": " + problem);
    if (data) output_->Play(*data);
}

// Only the cached bytes are dropped. An event that a failed load switched off stays off until its
// Enabled setting is set again.
void GameSounds::Forget(int event) {
    data_[Index(event)].reset();
}

void GameSounds::ForgetAll() {
    for (auto& data : data_)
        data.reset();
}

}  // namespace tvx::app
