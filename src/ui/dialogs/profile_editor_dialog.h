#pragma once
// The profile editor: eight entries, "保存" and "取消". The position alone decides what a
// save does (-1 adds, any other overwrites the stored profile there); the title follows
// whether a profile was given.
#include "core/profile_rules.h"
#include "core/stores.h"

#include <QDialog>
#include <array>
#include <functional>
#include <memory>

class QLineEdit;
class QPushButton;

namespace tessomir::ui {

class ProfileEditorDialog : public QDialog {
    Q_OBJECT
public:
    // after_save: the manager's refresh_list followed by its refresh callback.
    ProfileEditorDialog(QWidget* owner, ClientRepository& repo,
                        std::shared_ptr<ClientProfile> profile, int index,
                        std::function<void()> after_save);

    // Row order: 姓名, 年龄, 性别, 性格特质, 情绪状态, 说话方式, 常见动作, 量表得分.
    QLineEdit* entry(int row) const { return entries_.at(static_cast<size_t>(row)); }
    QPushButton* save_button() const { return save_; }
    QPushButton* cancel_button() const { return cancel_; }
    ProfileEntries entries() const;

    void save();

private:
    void fill(const ProfileEntries& values);

    ClientRepository& repo_;
    int index_;
    std::function<void()> after_save_;
    std::array<QLineEdit*, 8> entries_{};
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace tessomir::ui
