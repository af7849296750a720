// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The role-play prompts: the system prompt and the welcome line of a fresh conversation,
// as pure functions of what the conversation is built from.
#include "core/json_fwd.h"
#include "core/records.h"
#include "engine/random_background.h"

#include <QString>
#include <memory>
#include <optional>
#include <vector>

namespace tessomir {

// The model plays the counsellor (trainee role "来访者"), the profile's client (role "咨询师"
// with a profile) or, in role "咨询师" without one, the random client the welcome line
// announces (a fixed client when none was drawn). client_mode_rounds is the client-mode
// store's list, read only in role "来访者".
QString build_system_prompt(const QString& trainee_role, const QString& therapy,
                            const ClientProfile* profile,
                            const std::vector<std::shared_ptr<Session>>& client_mode_rounds,
                            const std::optional<RandomBackground>& background = std::nullopt);

QString build_welcome_message(const QString& trainee_role, const QString& therapy,
                              const ClientProfile* profile,
                              const std::optional<RandomBackground>& background);

// "第{round}轮：{summary}" items of the last two rounds with a summary (trailing "。"
// removed), joined by "。" with a closing "。"; empty when neither has a summary.
QString review_of_rounds(const std::vector<const Session*>& rounds);

// A JSON value as the prompts print it: texts as themselves, integers plainly, other
// numbers in their shortest form with a decimal point, booleans as True/False.
QString prompt_value(const Json& value);

// The continuation appended to the system prompt of a loaded round.
QString continuation_text(const QString& trainee_role, const QString& client_name, int round);

}  // namespace tessomir
