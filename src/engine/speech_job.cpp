// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/speech_job.h"

#include "core/constants.h"
#include "core/logging.h"

#include <random>

namespace tessomir {

// Chooses the voice for a reply and wraps the speaking in jobs to run later. The voice is a plain
// number fixed before a job is made, so the job carries it along with the service and the text or
// queue. Without a service a job does nothing, and both kinds report through the same log
// callback.
int random_voice() {
    // Each thread seeds its own generator, so concurrent calls share no state.
    thread_local std::mt19937 engine{std::random_device{}()};
    return std::bernoulli_distribution(0.5)(engine) ? VoiceType::FEMALE : VoiceType::MALE;
}

int choose_voice(const QString& role, const QString& counselor_gender, std::optional<int>& ai_client_voice,
                 const VoicePicker& pick) {
    if (role == Role::CLIENT) return voice_for_word(counselor_gender);
    if (!ai_client_voice) ai_client_voice = pick();
    return *ai_client_voice;
}

namespace {
void log_failure(bool ok, const QString& message) {
    if (!ok) qCWarning(lcSpeech).noquote() << QStringLiteral("语音播放失败: ") + message;
}
}  // namespace

void speak_text(const std::shared_ptr<BaiduTTSService>& service, const QString& text, int voice) {
    if (!service) return;
    service->text_to_speech(text, voice, log_failure);
}

std::function<void()> make_streamed_speech_job(std::shared_ptr<BaiduTTSService> service,
                                               std::shared_ptr<SpeechQueue> queue, int voice) {
    // The job owns shared pointers, keeping service and queue alive until it is destroyed.
    return [service = std::move(service), queue = std::move(queue), voice] {
        if (service) service->speak_pieces(*queue, voice, log_failure);
    };
}

std::function<void()> make_speech_job(std::shared_ptr<BaiduTTSService> service, QString text, int voice) {
    return [service = std::move(service), text = std::move(text), voice] { speak_text(service, text, voice); };
}

}  // namespace tessomir
