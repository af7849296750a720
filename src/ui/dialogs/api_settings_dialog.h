#pragma once
// "API 设置": the four service keys. Saving trims them, writes the settings (keys protected
// at rest by the settings file) and has the services initialised again.
#include "core/app_config.h"
#include "ui/dialogs/message_boxes.h"

#include <QDialog>
#include <array>
#include <functional>

class QLineEdit;
class QPushButton;

namespace tessomir::ui {

class ApiSettingsDialog : public QDialog {
    Q_OBJECT
public:
    ApiSettingsDialog(QWidget* owner, AppConfig& config, std::function<void()> reinit_services,
                      MessageBoxes& boxes = standard_message_boxes());

    // Rows: DeepSeek API Key, 百度 App ID, 百度 API Key, 百度 Secret Key.
    QLineEdit* entry(int row) const { return entries_.at(static_cast<size_t>(row)); }
    QPushButton* save_button() const { return save_; }

    void save();

private:
    AppConfig& config_;
    std::function<void()> reinit_services_;
    MessageBoxes& boxes_;
    std::array<QLineEdit*, 4> entries_{};
    QPushButton* save_ = nullptr;
};

}  // namespace tessomir::ui
