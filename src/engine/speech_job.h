// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The speech job of a reply: the voice is decided on the UI thread when the job is submitted;
// the job itself runs on a worker and reads nothing of the conversation.
#include "services/baidu_tts_service.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace tessomir {

// A uniformly random pick of the female or male voice.
using VoicePicker = std::function<int()>;
int random_voice();

// Voice of the AI's reply. Trainee in client role (the AI counsels): the counsellor voice
// setting ("女"/"男", female when it is neither). Trainee in counsellor role (the AI is the
// client): ai_client_voice; when unset, a random pick that is stored there for the rest of
// the conversation. UI thread only.
int choose_voice(const QString& role, const QString& counselor_gender, std::optional<int>& ai_client_voice,
                 const VoicePicker& pick = random_voice);

// The worker side: speaks the text through the service (nothing without one) and logs
// "语音播放失败: {msg}" when it reports a failure.
void speak_text(const std::shared_ptr<BaiduTTSService>& service, const QString& text, int voice);

// What the window submits to the worker pool: the text, the voice and the service, copied.
std::function<void()> make_speech_job(std::shared_ptr<BaiduTTSService> service, QString text, int voice);
// The speech of a reply that is still being written: its pieces come through `queue`, fed
// from the UI thread; failures are logged as for a whole reply.
std::function<void()> make_streamed_speech_job(std::shared_ptr<BaiduTTSService> service,
                                               std::shared_ptr<SpeechQueue> queue, int voice);

}  // namespace tessomir
