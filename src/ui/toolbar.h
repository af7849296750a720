// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two toolbar rows of the main window. Row 1: role segment, client controls (with the
// client-style menu), therapy menu
// with + and ✕, counsellor-gender controls, font menu. Row 2: the two switches at the left;
// history, end session, timer, export and settings at the right. Role switches only hide or
// show controls; a control shown again returns to its own place in the row.
#include <QFrame>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace tessomir::ui {

// Two-segment button ("来访者" | "咨询师"); chosen() fires on a user click only.
class RoleSegment : public QFrame {
    Q_OBJECT
public:
    explicit RoleSegment(const QStringList& segments, QWidget* parent = nullptr);
    void set_selected(const QString& segment);
    QString selected() const;
    QPushButton* segment_button(const QString& segment) const;

signals:
    void chosen(const QString& segment);

private:
    QButtonGroup* group_;
};

// The approach box's width: its longest entry (longest_entry, box chrome included), at least
// the 110 px of the design, at most the room row 1 leaves it (room; ignored when not positive).
int approach_box_width(int longest_entry, int room);

class Toolbar : public QFrame {
    Q_OBJECT
public:
    explicit Toolbar(QWidget* parent = nullptr);

    // Client role: gender controls shown, client controls hidden, history button shown.
    void update_gender_visibility(bool client_role);
    void update_client_visibility(bool counselor_role);

    // Gives the therapy menu its value list and shows `current`, without emitting a choice.
    void set_therapies(const QStringList& therapies, const QString& current);
    void show_therapy(const QString& name);
    void set_client_button_name(const QString& name);  // "" → "👥 选择来访者"
    void set_font_preset(const QString& preset);        // without emitting a choice
    void set_client_style(const QString& style);        // without emitting a choice

    // Row 1
    QLabel* role_label;
    RoleSegment* role_segment;
    QLabel* client_label;
    QPushButton* manage_clients_btn;
    QLabel* client_style_label;
    QComboBox* client_style_menu;
    QLabel* therapy_label;
    QComboBox* therapy_menu;
    QPushButton* add_therapy_btn;
    QPushButton* del_therapy_btn;
    QLabel* gender_label;
    QComboBox* gender_combo;
    QLabel* font_label;
    QComboBox* font_combo;
    // Row 2
    QCheckBox* analysis_toggle;
    QCheckBox* voice_toggle;
    QPushButton* client_history_btn;
    QPushButton* end_session_btn;
    QLabel* session_timer_label;
    QPushButton* export_btn;
    QPushButton* settings_btn;

signals:
    void therapy_chosen(const QString& name);
    void gender_chosen(const QString& gender);
    void font_preset_chosen(const QString& preset);
    void client_style_chosen(const QString& style);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Widens the approach box to its longest entry as far as row 1 has room.
    void fit_therapy_menu();
    QFrame* row1_ = nullptr;

    // The outer box that carries a control's margins; hidden and shown with it. Each control
    // is made inside an empty box of its row (new_box), which boxed() then lays out: a control
    // moved into another parent under the style sheet would be restyled, fonts and all, again.
    static QWidget* new_box(QWidget* row);
    static QWidget* boxed(QWidget* control, int left, int right, int top = 0, int bottom = 0);
    static void set_shown(QWidget* control, bool shown);
};

}  // namespace tessomir::ui
