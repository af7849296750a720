// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The profile editor: eight rows, "保存" and "取消". The position alone decides what a save
// does (-1 adds, any other overwrites the stored profile there), and the title says which
// ("添加来访者", "编辑来访者"). The gender is a choice of the stored words; an age that is not
// an integer is named beside its entry.
#include "core/profile_rules.h"
#include "core/stores.h"

#include <QDialog>
#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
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

    // Row order: 姓名, 年龄, 性别, 性格特质, 情绪状态, 说话方式, 常见动作, 量表得分. The
    // gender row (2) is a choice, not an entry: nullptr there.
    QLineEdit* entry(int row) const { return entries_.at(static_cast<size_t>(row)); }
    QComboBox* gender_box() const { return gender_; }
    // The age's error beside its entry; hidden while there is none.
    QLabel* age_error() const { return age_error_; }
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
    QComboBox* gender_ = nullptr;
    QLabel* age_error_ = nullptr;
    QPushButton* save_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

}  // namespace tessomir::ui
