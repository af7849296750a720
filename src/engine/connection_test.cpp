// SPDX-License-Identifier: GPL-3.0-or-later
// The settings dialog's connection test: one short chat request, off the UI thread.
#include "engine/counseling_app.h"

#include "services/network_error_text.h"

namespace tessomir {
namespace {

const QString kSucceeded = QStringLiteral("连接成功：模型 %1 已回复。");
const QString kFailed = QStringLiteral("连接失败：%1");

}  // namespace

void CounselingApp::test_chat_connection(const QString& key, const Endpoints& endpoints,
                                         std::function<void(bool ok, const QString& result)> done) {
    auto service = std::make_shared<DeepSeekService>(
        key, context_.http, ChatEndpoint{endpoints.deepseek, endpoints.chat_model}, context_.sleeper);
    std::weak_ptr<CounselingApp*> alive = self_;
    Scheduler* scheduler = &scheduler_;
    const QString model = endpoints.chat_model;
    pool_.submit([service, alive, scheduler, model, done = std::move(done)] {
        bool ok = false;
        QString result;
        try {
            // The smallest request the service answers: one word in, one token out.
            service->chat_once({{QStringLiteral("user"), QStringLiteral("你好")}}, 1);
            ok = true;
            result = kSucceeded.arg(model);
        } catch (const std::exception& e) {
            result = kFailed.arg(network_error_text(QString::fromUtf8(e.what())));
        }
        scheduler->post([alive, done, ok, result] {
            if (!alive.expired()) done(ok, result);
        });
    });
}

}  // namespace tessomir
