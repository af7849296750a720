// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/dialogs/profile_editor_dialog.h"

#include "core/error.h"
#include "ui/theme.h"
#include "ui/window_fit.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace tessomir::ui {
namespace {

// Lets the user edit one profile in a form of eight rows and writes the result to the repository.
// The constructor lays out the rows and fills them when a profile is given; saving reads them
// back, checks them, then adds or overwrites by position. Row numbers tie everything together: the
// labels, the entry array and the lists used for filling and reading must keep the same order. A
// successful save runs the callback and then closes the dialog, while a failed one leaves it open.
const std::array<QString, 8> ROW_LABELS = {
    QStringLiteral("姓名"),     QStringLiteral("年龄"),     QStringLiteral("性别"),
    QStringLiteral("性格特质"), QStringLiteral("情绪状态"), QStringLiteral("说话方式"),
    QStringLiteral("常见动作"), QStringLiteral("量表得分")};
constexpr int kAgeRow = 1;
constexpr int kGenderRow = 2;

}  // namespace

ProfileEditorDialog::ProfileEditorDialog(QWidget* owner, ClientRepository& repo,
                                         std::shared_ptr<ClientProfile> profile, int index,
                                         std::function<void()> after_save)
    : QDialog(owner), repo_(repo), index_(index), after_save_(std::move(after_save)) {
    // The dialog frees itself once closed, so holders need a guarded pointer such as the manager's
    // QPointer.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    // A material draft is a profile given for an addition: it is titled as the addition it is.
    setWindowTitle(index == -1 ? QStringLiteral("添加来访者") : QStringLiteral("编辑来访者"));

    auto* grid = new QGridLayout(this);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(10);
    // The age's error line sits right under its entry, in a grid row of its own.
    const auto grid_row = [](int row) { return row > kAgeRow ? row + 1 : row; };
    // Rows after the age move down by one to leave grid row 2 for the error: age stays at 1,
    // gender goes from 2 to 3, and the last field from 7 to 8. The fixed rows from 9 on depend on
    // this.
    for (int row = 0; row < 8; ++row) {
        auto* label = new QLabel(ROW_LABELS.at(static_cast<size_t>(row)) + QLatin1Char(':'), this);
        label->setFont(theme_font(Theme::FONT_SIZE_NORMAL));
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(label, grid_row(row), 0);
        // This row makes no line edit, so its slot in entries_ stays null, and code that walks the
        // array must allow for that.
        if (row == kGenderRow) {
            gender_ = new QComboBox(this);
            gender_->setFixedWidth(200);
            gender_->setPlaceholderText(QStringLiteral("请选择"));
            gender_->addItems(gender_choices({}));
            gender_->setCurrentIndex(-1);   // nothing chosen: saved as "未填写"
            label->setBuddy(gender_);
            grid->addWidget(gender_, grid_row(row), 1);
            continue;
        }
        auto* edit = new QLineEdit(this);
        edit->setFixedWidth(200);
        entries_.at(static_cast<size_t>(row)) = edit;
        label->setBuddy(edit);
        grid->addWidget(edit, grid_row(row), 1);
    }
    age_error_ = new QLabel(AGE_NOT_AN_INTEGER, this);
    age_error_->setWordWrap(true);
    age_error_->setFont(theme_font(Theme::FONT_SIZE_SMALL));
    age_error_->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::COLOR_ERROR));
    age_error_->hide();
    grid->addWidget(age_error_, kAgeRow + 1, 1);
    // textEdited fires for typing but not for setText(), so the message goes as soon as the user
    // corrects the age.
    connect(entries_.at(kAgeRow), &QLineEdit::textEdited, age_error_, &QWidget::hide);
    save_ = new QPushButton(QStringLiteral("保存"), this);
    cancel_ = new QPushButton(QStringLiteral("取消"), this);
    grid->addItem(new QSpacerItem(0, 15), 9, 0);
    grid->addWidget(save_, 10, 0, 1, 2, Qt::AlignHCenter);
    grid->addItem(new QSpacerItem(0, 10), 11, 0);   // with the row spacing, twenty below "保存"
    grid->addWidget(cancel_, 12, 0, 1, 2, Qt::AlignHCenter);
    // An empty last row takes up the spare height, which keeps the fields together at the top.
    grid->setRowStretch(13, 1);
    save_->setFixedHeight(Theme::DIALOG_BUTTON_HEIGHT);
    cancel_->setFixedHeight(Theme::DIALOG_BUTTON_HEIGHT);
    save_->setDefault(true);   // Enter in any field saves; Escape cancels
    // With autoDefault off on both buttons, focus on cancel does not make it the default in place
    // of save.
    save_->setAutoDefault(false);
    cancel_->setAutoDefault(false);
    connect(save_, &QPushButton::clicked, this, &ProfileEditorDialog::save);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);

    // Without a profile the fields stay blank and no gender is chosen.
    if (profile) {
        fill(entries_for(*profile));
    }
    fit_to_screen(this, QSize(450, 500));
}

void ProfileEditorDialog::fill(const ProfileEntries& v) {
    // Must follow the row order. The gender at position 2 is there to keep the indexes aligned;
    // the loop skips it because that entry is null.
    const std::array<const QString*, 8> texts = {&v.name,           &v.age,
                                                 &v.gender,         &v.personality_traits,
                                                 &v.emotion_state,  &v.speaking_style,
                                                 &v.common_actions, &v.scale_scores};
    for (size_t i = 0; i < texts.size(); ++i) {
        if (QLineEdit* edit = entries_.at(i)) {
            edit->setText(*texts.at(i));
            // Shows the beginning of a long text; setText() would leave the cursor, and so the
            // view, at its end.
            edit->setCursorPosition(0);
        }
    }
    // The choices are rebuilt with the profile's own word passed in. If the trimmed word is not
    // among them, findText() gives -1 and the box shows its placeholder.
    gender_->clear();
    gender_->addItems(gender_choices(v.gender));
    gender_->setCurrentIndex(gender_->findText(v.gender.trimmed()));
}

ProfileEntries ProfileEditorDialog::entries() const {
    // With nothing chosen, the gender comes back as an empty text.
    return ProfileEntries{entries_[0]->text(), entries_[1]->text(), gender_->currentText(),
                          entries_[3]->text(), entries_[4]->text(), entries_[5]->text(),
                          entries_[6]->text(), entries_[7]->text()};
}

void ProfileEditorDialog::save() {
    const auto fields = fields_from_entries(entries());
    if (!fields) {
        // Not an integer age: stay open, store nothing, and say so beside the entry.
        age_error_->show();
        entries_.at(kAgeRow)->setFocus();
        entries_.at(kAgeRow)->selectAll();
        return;
    }
    age_error_->hide();
    try {
        if (index_ == -1) {
            repo_.add(std::make_shared<ClientProfile>(new_profile_from(*fields)));
        } else {
            // Fetched anew by position, because a refresh of the store may have replaced the
            // object this dialog was opened with.
            const auto stored = repo_.at(index_);
            if (!stored) {
                return;   // the position vanished meanwhile: nothing to overwrite
            }
            // Changes the stored object in place, so whatever fields the form does not cover are
            // left to assign_fields(); save() then persists the list.
            assign_fields(*stored, *fields);
            repo_.save();
        }
    } catch (const Error&) {
        return;   // the store logged it; the editor stays open
    }
    // An empty std::function throws when called, hence the test. The callback runs before
    // accept(), while the dialog is still open.
    if (after_save_) {
        after_save_();
    }
    accept();
}

}  // namespace tessomir::ui
