// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// "API 设置": the four service keys, the chat endpoint and model, and (under "高级") the three
// speech hosts. Saving trims and checks them, writes the settings (keys protected at rest)
// and has the services initialised again; a failed write is shown and keeps the dialog open.
// "测试连接" sends one short chat request through a tester that runs off the UI thread.
#include "core/app_config.h"
#include "ui/dialogs/message_boxes.h"

#include <QDialog>
#include <array>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QToolButton;
class QWidget;

namespace tessomir::ui {

// Runs the connection test with the entered key and endpoints and calls `done` on the UI
// thread with whether it worked and the line to show.
using ConnectionTester = std::function<void(const QString& key, const Endpoints& endpoints,
                                            std::function<void(bool ok, const QString& result)> done)>;

namespace ApiSettingsTexts {
inline const QString FIRST_RUN = QStringLiteral(
    "DeepSeek API Key 用于所有 AI 对话、督导分析和摘要，必须填写；百度的三项只用于语音输入和朗读，可以不填。");
inline const QString TESTING = QStringLiteral("正在测试连接…");
inline const QString NEED_KEY = QStringLiteral("请先填写 DeepSeek API Key。");
inline const QString SAVE_FAILED = QStringLiteral("保存失败: %1");
}  // namespace ApiSettingsTexts

// What is wrong with an entered service address, or nullopt when it is usable: https://, or
// http:// to a loopback host only (the HTTP client's own rule). `label` names the entry.
std::optional<QString> endpoint_problem(const QString& label, const QString& url);

class ApiSettingsDialog : public QDialog {
    Q_OBJECT
public:
    ApiSettingsDialog(QWidget* owner, AppConfig& config, std::function<void()> reinit_services,
                      MessageBoxes& boxes = standard_message_boxes(), ConnectionTester tester = {});

    // Rows: DeepSeek API Key, 百度 App ID, 百度 API Key, 百度 Secret Key.
    QLineEdit* entry(int row) const { return entries_.at(static_cast<size_t>(row)); }
    QPushButton* save_button() const { return save_; }
    // Endpoint entries: 0 chat address, 1 chat model, 2 Baidu OAuth, 3 Baidu TTS, 4 Baidu ASR.
    QLineEdit* endpoint_entry(int row) const { return endpoint_entries_.at(static_cast<size_t>(row)); }
    QToolButton* advanced_toggle() const { return advanced_toggle_; }
    QWidget* advanced_area() const { return advanced_; }
    QPushButton* test_button() const { return test_; }
    QLabel* first_run_label() const { return first_run_; }   // null when a chat key is set
    QLabel* status_label() const { return status_; }        // test results and save problems

    void save();
    void test_connection();

private:
    // The endpoints as entered (an empty entry keeps the default), or nullopt after showing
    // what is wrong.
    std::optional<Endpoints> entered_endpoints();
    void show_status(const QString& text, bool ok);
    void clear_status();
    void scroll_into_view(QWidget* field);
    void fit_to_content();

    AppConfig& config_;
    std::function<void()> reinit_services_;
    MessageBoxes& boxes_;
    ConnectionTester tester_;
    std::array<QLineEdit*, 4> entries_{};
    std::array<QLineEdit*, 5> endpoint_entries_{};
    QScrollArea* scroll_ = nullptr;
    QWidget* form_ = nullptr;   // everything above the status line, in scroll_
    QLabel* first_run_ = nullptr;
    QToolButton* advanced_toggle_ = nullptr;
    QWidget* advanced_ = nullptr;
    QPushButton* test_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* save_ = nullptr;
};

}  // namespace tessomir::ui
