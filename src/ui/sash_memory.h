// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Memory of the three sash positions ("main" x of the horizontal paned window, "chat" and
// "supervisor" y of the vertical ones). A release of the left button on a paned window (its
// sash or border) stores that window's first sash; 400 ms after start the stored positions are
// restored once, clamped so a position from a larger window stays in view.
#include "core/json_fwd.h"
#include "ui/paned_window.h"

#include <QObject>
#include <functional>

namespace tessomir {
class AppConfig;
}

namespace tessomir::ui {

enum class SashAction { Skip, Place, Stop };
struct SashStep {
    SashAction action;
    int position = 0;
};

// One restore step: a missing, zero or empty value is skipped, a value that is not a number stops the
// restore, any other number (fraction cut toward zero) is placed at
// min(value, max(extent - reserve, floor)).
SashStep sash_restore_step(const Json& stored, const char* key, int extent, int reserve,
                           int floor);

class SashMemory : public QObject {
    Q_OBJECT
public:
    static constexpr int RESTORE_DELAY_MS = 400;

    // show_suggestion reports whether the supervisor's suggestion area is shown.
    SashMemory(AppConfig& config, PanedWindow* main, PanedWindow* chat, PanedWindow* supervisor,
               std::function<bool()> show_suggestion, QObject* parent = nullptr);

    void save_sash_position(const char* key);
    // Told the reason when writing the settings failed (the window flashes it).
    void set_save_failure_report(std::function<void(const QString&)> report) { report_failure_ = std::move(report); }
    void apply_sash_positions();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(PanedWindow* paned);
    const char* key_of(QObject* watched) const;

    AppConfig& config_;
    PanedWindow* main_;
    PanedWindow* chat_;
    PanedWindow* supervisor_;
    std::function<bool()> show_suggestion_;
    std::function<void(const QString&)> report_failure_;
};

}  // namespace tessomir::ui
