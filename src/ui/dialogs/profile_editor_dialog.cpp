/*
 * Shows a profile as eight text fields and writes them back to the repository. The constructor
 * builds the form and fills it when a profile is given; save() reads the fields, has them
 * converted, stores the result, runs the callback and closes. The row number ties labels, fields
 * and profile values together, so their order must agree throughout. The repository is held by
 * reference and must outlive the dialog.
 */
#include "ui/dialogs/profile_editor_dialog.h"

#include "core/error.h"
#include "ui/theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessomir::ui {
namespace {

// Indexed by row. A change of order here must be matched in fill() and entries().
const std::array<QString, 8> ROW_LABELS = {
    QStringLiteral("姓名"),     QStringLiteral("年龄"),     QStringLiteral("性别"),
    QStringLiteral("性格特质"), QStringLiteral("情绪状态"), QStringLiteral("说话方式"),
    QStringLiteral("常见动作"), QStringLiteral("量表得分")};

}  // namespace

ProfileEditorDialog::ProfileEditorDialog(QWidget* owner, ClientRepository& repo,
                                         std::shared_ptr<ClientProfile> profile, int index,
                                         std::function<void()> after_save)
    : QDialog(owner), repo_(repo), index_(index), after_save_(std::move(after_save)) {
    // The dialog frees itself once closed, so it must be created on the heap.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(profile ? QStringLiteral("编辑来访者") : QStringLiteral("添加来访者"));
    resize(450, 500);

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    for (int row = 0; row < 8; ++row) {
        auto* label = new QLabel(ROW_LABELS.at(static_cast<size_t>(row)) + QLatin1Char(':'), this);
        label->setFont(theme_font(Theme::FONT_SIZE_NORMAL));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* edit = new QLineEdit(this);
        edit->setFixedWidth(200);
        entries_.at(static_cast<size_t>(row)) = edit;
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
    }
    save_ = new QPushButton(QStringLiteral("保存"), this);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    grid->addItem(new QSpacerItem(0, 15), 8, 0);
    grid->addWidget(save_, 9, 0, 1, 2, Qt::AlignHCenter);
    grid->addItem(new QSpacerItem(0, 10), 10, 0);   // with the row spacing, twenty below "保存"
    grid->addWidget(cancel_, 11, 0, 1, 2, Qt::AlignHCenter);
    // The empty last row takes the spare height, which keeps the fields and buttons together at
    // the top.
    grid->setRowStretch(12, 1);
    save_->setFixedHeight(Theme::DIALOG_BUTTON_HEIGHT);
    cancel_->setFixedHeight(Theme::DIALOG_BUTTON_HEIGHT);
    save_->setDefault(true);   // Enter in any field saves; Escape cancels
    // With auto-default off, focus on the cancel button does not take the default role away from
    // the save button.
    save_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    connect(save_, &QPushButton::clicked, this, &ProfileEditorDialog::save);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    if (profile) {
        fill(entries_for(*profile));
    }
}

// Pairs values with rows by position: row 1 gets the age, row 7 the scale scores.
void ProfileEditorDialog::fill(const ProfileEntries& v) {
    const std::array<const QString*, 8> texts = {&v.name,           &v.age,
                                                 &v.gender,         &v.personality_traits,
                                                 &v.emotion_state,  &v.speaking_style,
                                                 &v.common_actions, &v.scale_scores};
    for (size_t i = 0; i < texts.size(); ++i) {
        entries_.at(i)->setText(*texts.at(i));
        // setText() leaves the cursor at the end; moving it back shows a long value from its
        // beginning.
        entries_.at(i)->setCursorPosition(0);
    }
}

// The initialisers are positional, so they rely on the member order of ProfileEntries as well as
// on the row order.
ProfileEntries ProfileEditorDialog::entries() const {
    return ProfileEntries{entries_[0]->text(), entries_[1]->text(), entries_[2]->text(),
                          entries_[3]->text(), entries_[4]->text(), entries_[5]->text(),
                          entries_[6]->text(), entries_[7]->text()};
}

// The dialog closes only after a successful store; each early return leaves it open with the typed
// text intact.
void ProfileEditorDialog::save() {
    const auto fields = fields_from_entries(entries());
    if (!fields) {
        return;   // not an integer age: stay open, store nothing
    }
    try {
        if (index_ == -1) {
            repo_.add(std::make_shared<ClientProfile>(new_profile_from(*fields)));
        } else {
            // Looked up by position at save time, because a refresh may have replaced the profile
            // object the editor was opened with.
            const auto stored = repo_.at(index_);
            if (!stored) {
                return;   // the position vanished meanwhile: nothing to overwrite
            }
            // Changes the stored object in place, so it has to come before the repository is
            // saved.
            assign_fields(*stored, *fields);
            repo_.save();
        }
    } catch (const Error&) {
        return;   // the store logged it; the editor stays open
    }
    // Runs after the store has succeeded and before the dialog closes; an empty callback is
    // allowed.
    if (after_save_) {
        after_save_();
    }
    accept();
}

}  // namespace tessomir::ui
