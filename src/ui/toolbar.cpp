// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/toolbar.h"

#include "core/constants.h"
#include "engine/client_styles.h"
#include "ui/style_sheet.h"
#include "ui/theme.h"

#include <QAbstractItemView>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tessomir::ui {

namespace {

// Builds a two-row strip of controls and turns the user's choices in its menus and role buttons
// into signals that carry the chosen text. Each control sits alone in a small box widget whose
// margins make the gaps, so hiding the box also closes the gap. Setters change what is shown
// without emitting those signals. The therapy menu is the one control whose width varies: it is
// refitted when its entries change and when the first row is resized or laid out again.
const QString kManageClientsPrefix = QStringLiteral("👥 ");
const QString kChooseClient = QStringLiteral("👥 选择来访者");

QFont toolbar_font() { return theme_font(Theme::FONT_SIZE_NORMAL); }

QLabel* make_label(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(toolbar_font());
    return label;
}

QPushButton* make_button(const QString& text, int w, int h, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setFont(toolbar_font());
    button->setFixedSize(w, h);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// A combo box that takes its font before its pop-up list exists. QComboBox answers a font
// change by building the list (a window of its own) to pass the font on; at start that is one
// list per menu that nobody has opened yet. Here the font reaches the list when it first opens.
class ToolbarCombo final : public QComboBox {
public:
    // setFont delivers the FontChange event before it returns, and by now the base constructor is
    // done, so the event reaches the changeEvent below. starting_ is true for just that one call.
    ToolbarCombo(const QFont& font, QWidget* parent) : QComboBox(parent) {
        starting_ = true;
        setFont(font);
        starting_ = false;
    }

    void showPopup() override {
        // Runs on the first opening only, and not at all if a later font change has already gone
        // through QComboBox. The flag is set before view() is used, and the items are laid out
        // again so that the row heights match the new font before the list is shown.
        if (!list_has_font_) {
            list_has_font_ = true;
            view()->window()->setFont(font());   // what the font change would have done
            view()->doItemsLayout();
        }
        QComboBox::showPopup();
    }

protected:
    void changeEvent(QEvent* event) override {
        if (starting_ && event->type() == QEvent::FontChange) {
            // Calling QWidget's handler skips QComboBox's own, which is the one that would build
            // the list.
            QWidget::changeEvent(event);   // nothing is sized yet, and there is no list
            return;
        }
        if (event->type() == QEvent::FontChange) list_has_font_ = true;   // passed on by QComboBox
        QComboBox::changeEvent(event);
    }

private:
    bool starting_ = false;
    bool list_has_font_ = false;
};

// The fixed size overrides the size hint, so long entries do not widen the box. The therapy menu
// gets its width changed later by fit_therapy_menu.
QComboBox* make_combo(const QStringList& items, int w, int h, QWidget* parent) {
    auto* combo = new ToolbarCombo(toolbar_font(), parent);
    combo->addItems(items);
    combo->setFixedSize(w, h);
    return combo;
}

QCheckBox* make_switch(const QString& text, QWidget* parent) {
    auto* toggle = new QCheckBox(text, parent);
    toggle->setFont(toolbar_font());
    toggle->setProperty("switch", true);
    toggle->setCursor(Qt::PointingHandCursor);
    return toggle;
}

}  // namespace

// The exclusive group keeps at most one button checked and unchecks the old one when another is
// checked. No button starts checked, so the owner has to call set_selected for an initial choice.
RoleSegment::RoleSegment(const QStringList& segments, QWidget* parent) : QFrame(parent) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    group_ = new QButtonGroup(this);
    group_->setExclusive(true);
    for (const QString& text : segments) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(text);
        button->setCheckable(true);
        button->setFont(toolbar_font());
        button->setFixedHeight(32);
        button->setProperty("segment", true);
        button->setCursor(Qt::PointingHandCursor);
        group_->addButton(button);
        layout->addWidget(button);
    }
    // buttonClicked comes from clicks, not from setChecked, so set_selected does not emit chosen.
    // A click on the button that is already checked does emit it again.
    connect(group_, &QButtonGroup::buttonClicked, this,
            [this](QAbstractButton* button) { emit chosen(button->text()); });
}

// A text that matches no button leaves the current choice as it is.
void RoleSegment::set_selected(const QString& segment) {
    if (QPushButton* button = segment_button(segment)) {
        button->setChecked(true);
    }
}

QString RoleSegment::selected() const {
    QAbstractButton* button = group_->checkedButton();
    // Empty until a button has been checked for the first time.
    return button ? button->text() : QString();
}

QPushButton* RoleSegment::segment_button(const QString& segment) const {
    for (QAbstractButton* button : group_->buttons()) {
        if (button->text() == segment) {
            // The cast holds because the constructor puts nothing but QPushButtons into the group.
            return static_cast<QPushButton*>(button);
        }
    }
    return nullptr;
}

// Makes the box that a control must be given as its parent when it is created; boxed and set_shown
// both find the box again through parentWidget().
QWidget* Toolbar::new_box(QWidget* row) { return new QWidget(row); }

// Call it once per control, after the control's object name is set, because the box's name is
// derived from it: "font_combo" gives "font_combo_box". The parameters run left, right, top,
// bottom, while setContentsMargins takes left, top, right, bottom.
QWidget* Toolbar::boxed(QWidget* control, int left, int right, int top, int bottom) {
    QWidget* box = control->parentWidget();   // the box made for it by new_box
    box->setObjectName(control->objectName() + QStringLiteral("_box"));
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(left, top, right, bottom);
    layout->setSpacing(0);
    layout->addWidget(control);
    return box;
}

// Works only on controls made inside a new_box parent. Hiding the control alone would leave the
// box's margins as an empty gap in the row; with the box hidden, the row's layout skips both.
void Toolbar::set_shown(QWidget* control, bool shown) {
    control->parentWidget()->setVisible(shown);  // the margin box
    control->setVisible(shown);
}

Toolbar::Toolbar(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("toolbar"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    // Row 1
    auto* row1 = new QFrame(this);
    // Kept because fit_therapy_menu measures this row and eventFilter recognises its events by
    // this pointer.
    row1_ = row1;
    row1->setObjectName(QStringLiteral("toolbar_row1"));
    auto* l1 = new QHBoxLayout(row1);
    l1->setContentsMargins(10, 6, 10, 6);
    l1->setSpacing(0);

    role_label = make_label(QStringLiteral("角色"), new_box(row1));
    role_segment = new RoleSegment({Role::CLIENT, Role::COUNSELOR}, new_box(row1));
    role_segment->setObjectName(QStringLiteral("role_segment"));
    client_label = make_label(QStringLiteral("来访者"), new_box(row1));
    client_label->setObjectName(QStringLiteral("client_label"));
    manage_clients_btn = make_button(kChooseClient, 140, 32, new_box(row1));
    manage_clients_btn->setObjectName(QStringLiteral("manage_clients_btn"));
    mark_primary(manage_clients_btn);
    client_style_label = make_label(QStringLiteral("来访者风格"), new_box(row1));
    client_style_label->setObjectName(QStringLiteral("client_style_label"));
    client_style_menu = make_combo(client_style_names(), 90, 32, new_box(row1));
    client_style_menu->setObjectName(QStringLiteral("client_style_menu"));
    therapy_label = make_label(QStringLiteral("流派"), new_box(row1));
    therapy_label->setObjectName(QStringLiteral("therapy_label"));
    therapy_menu = make_combo(DEFAULT_THERAPIES, 110, 32, new_box(row1));
    therapy_menu->setObjectName(QStringLiteral("therapy_menu"));
    // Sized by its longest entry: the default policy does that until the entries change (see
    // set_therapies), without building the pop-up list that nobody has opened yet.
    add_therapy_btn = make_button(QStringLiteral("+"), 28, 32, new_box(row1));
    add_therapy_btn->setObjectName(QStringLiteral("add_therapy_btn"));
    del_therapy_btn = make_button(QStringLiteral("✕"), 28, 32, new_box(row1));
    del_therapy_btn->setObjectName(QStringLiteral("del_therapy_btn"));
    for (QPushButton* small : {add_therapy_btn, del_therapy_btn}) {
        // Without padding, the whole 28 px width is left for the single sign.
        small->setStyleSheet(QStringLiteral("padding: 0;"));
    }
    gender_label = make_label(QStringLiteral("咨询师性别"), new_box(row1));
    gender_label->setObjectName(QStringLiteral("gender_label"));
    gender_combo = make_combo({QStringLiteral("女"), QStringLiteral("男")}, 80, 32, new_box(row1));
    gender_combo->setObjectName(QStringLiteral("gender_combo"));
    font_label = make_label(QStringLiteral("字体"), new_box(row1));
    font_label->setObjectName(QStringLiteral("font_label"));
    font_combo = make_combo(font_preset_names(), 90, 32, new_box(row1));
    font_combo->setObjectName(QStringLiteral("font_combo"));
    font_combo->setCurrentText(Theme::FONT_PRESET_DEFAULT);

    // The row's own spacing is 0, so the distance between neighbours is the sum of their facing
    // margins: 6 px right of the role label plus 2 px left of the segment gives 8 px.
    l1->addWidget(boxed(role_label, 0, 6));
    l1->addWidget(boxed(role_segment, 2, 2));
    l1->addWidget(boxed(client_label, 12, 4));
    l1->addWidget(boxed(manage_clients_btn, 2, 2));
    l1->addWidget(boxed(client_style_label, 12, 4));
    l1->addWidget(boxed(client_style_menu, 2, 2));
    l1->addWidget(boxed(therapy_label, 12, 4));
    l1->addWidget(boxed(therapy_menu, 2, 2));
    l1->addWidget(boxed(add_therapy_btn, 2, 2));
    l1->addWidget(boxed(del_therapy_btn, 2, 2));
    l1->addWidget(boxed(gender_label, 10, 5));
    l1->addWidget(boxed(gender_combo, 3, 3));
    l1->addWidget(boxed(font_label, 12, 4));
    l1->addWidget(boxed(font_combo, 2, 2));
    l1->addStretch(1);

    // Row 2: two groups on one line
    auto* row2 = new QFrame(this);
    row2->setObjectName(QStringLiteral("toolbar_row2"));
    auto* l2 = new QHBoxLayout(row2);
    l2->setContentsMargins(0, 0, 0, 0);
    l2->setSpacing(0);
    auto* left = new QFrame(row2);
    auto* ll = new QHBoxLayout(left);
    ll->setContentsMargins(10, 6, 10, 6);
    ll->setSpacing(0);
    analysis_toggle = make_switch(QStringLiteral("实时分析"), new_box(left));
    analysis_toggle->setObjectName(QStringLiteral("analysis_toggle"));
    voice_toggle = make_switch(QStringLiteral("语音播报"), new_box(left));
    voice_toggle->setObjectName(QStringLiteral("voice_toggle"));
    ll->addWidget(boxed(analysis_toggle, 10, 10));
    ll->addWidget(boxed(voice_toggle, 10, 10));

    auto* right = new QFrame(row2);
    auto* rl = new QHBoxLayout(right);
    rl->setContentsMargins(10, 6, 10, 6);
    rl->setSpacing(0);
    client_history_btn = make_button(QStringLiteral("📜 咨询记录"), 110, 32, new_box(right));
    client_history_btn->setObjectName(QStringLiteral("client_history_btn"));
    mark_secondary(client_history_btn);
    end_session_btn = make_button(QStringLiteral("结束咨询"), 96, 32, new_box(right));
    end_session_btn->setObjectName(QStringLiteral("end_session_btn"));
    mark_primary(end_session_btn);
    session_timer_label = make_label(QStringLiteral("⏱ 00:00"), new_box(right));
    session_timer_label->setObjectName(QStringLiteral("session_timer_label"));
    // A fixed width keeps the buttons beside the timer from shifting as its digits change.
    session_timer_label->setFixedWidth(95);
    session_timer_label->setAlignment(Qt::AlignCenter);
    session_timer_label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::COLOR_ACCENT));
    export_btn = make_button(QStringLiteral("📤 导出"), 90, 32, new_box(right));
    export_btn->setObjectName(QStringLiteral("export_btn"));
    settings_btn = make_button(QStringLiteral("⚙ 设置"), 90, 32, new_box(right));
    settings_btn->setObjectName(QStringLiteral("settings_btn"));
    for (QWidget* control : std::initializer_list<QWidget*>{client_history_btn, end_session_btn,
                                                            session_timer_label, export_btn,
                                                            settings_btn}) {
        rl->addWidget(boxed(control, 5, 5));
    }
    l2->addWidget(left);
    // The stretch takes the spare width, which holds one group at the left edge and the other at
    // the right.
    l2->addStretch(1);
    l2->addWidget(right);

    rows->addWidget(row1);
    rows->addWidget(row2);

    // Installed once all controls exist, since the filter leads to fit_therapy_menu, which reads
    // therapy_menu and the finished row layout.
    row1->installEventFilter(this);
    // activated is emitted for a choice made by the user, even of the entry already current, and
    // not for changes made in code. The setters below can therefore show stored values without
    // these signals answering back.
    connect(therapy_menu, &QComboBox::activated, this,
            [this](int index) { emit therapy_chosen(therapy_menu->itemText(index)); });
    connect(gender_combo, &QComboBox::activated, this,
            [this](int index) { emit gender_chosen(gender_combo->itemText(index)); });
    connect(font_combo, &QComboBox::activated, this,
            [this](int index) { emit font_preset_chosen(font_combo->itemText(index)); });
    connect(client_style_menu, &QComboBox::activated, this,
            [this](int index) { emit client_style_chosen(client_style_menu->itemText(index)); });
}

void Toolbar::update_gender_visibility(bool client_role) {
    set_shown(gender_label, client_role);
    set_shown(gender_combo, client_role);
}

// The history button takes the opposite state to the other four controls. Showing or hiding boxes
// in the first row makes its layout ask for a new pass, and eventFilter then refits the therapy
// menu to the freed or lost room.
void Toolbar::update_client_visibility(bool counselor_role) {
    set_shown(client_label, counselor_role);
    set_shown(manage_clients_btn, counselor_role);
    set_shown(client_style_label, counselor_role);
    set_shown(client_style_menu, counselor_role);
    set_shown(client_history_btn, !counselor_role);
}

// Refills the menu only if the entries or their order differ, so an unchanged list keeps its size
// policy and selection. Refilling loses the selection, so current is selected afterwards. If
// current is not among the entries, a refilled menu shows its first one and an unchanged menu
// keeps the one it had.
void Toolbar::set_therapies(const QStringList& therapies, const QString& current) {
    QStringList shown;
    for (int i = 0; i < therapy_menu->count(); ++i) shown << therapy_menu->itemText(i);
    if (shown != therapies) {
        // From the first change on, the size hint follows the entries (this policy builds the
        // pop-up list, which is why the box does not take it at start).
        therapy_menu->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        therapy_menu->clear();
        therapy_menu->addItems(therapies);
    }
    show_therapy(current);
    fit_therapy_menu();
}

// Returns the width for the longest entry, never below 110 and, when room is positive, capped by
// it. An entry of 180 with room 150 gives 150, with room 90 gives 110, and with room 0 gives 180;
// an entry of 80 gives 110.
int approach_box_width(int longest_entry, int room) {
    constexpr int kDesignWidth = 110;
    const int wanted = std::max(longest_entry, kDesignWidth);
    return room > 0 ? std::max(std::min(wanted, room), kDesignWidth) : wanted;
}

void Toolbar::fit_therapy_menu() {
    // Stays 0 while the row is not visible, when its width is not yet meaningful, and so sets no
    // cap.
    int room = 0;
    if (row1_->isVisible()) {
        // What the row's other controls do not need of its width.
        room = row1_->contentsRect().width() - (row1_->layout()->sizeHint().width() - therapy_menu->width());
    }
    const int width = approach_box_width(therapy_menu->sizeHint().width(), room);
    // A new width makes the row lay out again, which leads back here through eventFilter. The room
    // does not depend on the menu's own width, so the next pass finds the same value and the cycle
    // ends.
    if (width != therapy_menu->width()) {
        therapy_menu->setFixedWidth(width);
    }
}

bool Toolbar::eventFilter(QObject* watched, QEvent* event) {
    // Resize covers a change of the window's width; LayoutRequest covers neighbours that are
    // shown, hidden or resized while the row keeps its width.
    if (watched == row1_ && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)) {
        fit_therapy_menu();
    }
    // The event is passed on rather than consumed, since the row still needs it to place its
    // controls.
    return QFrame::eventFilter(watched, event);
}

void Toolbar::show_therapy(const QString& name) {
    const int index = therapy_menu->findText(name);
    // findText gives -1 for an unknown name; setting that index would blank the menu, so the
    // selection stays.
    if (index >= 0) {
        therapy_menu->setCurrentIndex(index);
    }
}

// The button keeps its fixed 140 px width, so a long name does not push the row wider.
void Toolbar::set_client_button_name(const QString& name) {
    manage_clients_btn->setText(name.isEmpty() ? kChooseClient : kManageClientsPrefix + name);
}

// The menu is not editable, so a text that is not among its entries changes nothing.
void Toolbar::set_font_preset(const QString& preset) { font_combo->setCurrentText(preset); }

void Toolbar::set_client_style(const QString& style) { client_style_menu->setCurrentText(style); }

}  // namespace tessomir::ui
