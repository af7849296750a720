// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sash_memory.h"

#include "core/app_config.h"
#include "core/conversation.h"
#include "core/json.h"

#include <QChildEvent>
#include <QMouseEvent>
#include <QSplitterHandle>
#include <algorithm>
#include <cmath>
#include <limits>

namespace tessomir::ui {

// Stores where the first sash of three paned windows stands when the left mouse button is released
// over them, and puts the stored positions back when asked. A release seen by eventFilter is
// turned into a settings key by key_of, and save_sash_position writes the position under that key.
// apply_sash_positions walks the same keys and lets sash_restore_step judge each stored value:
// Skip moves on to the next window, Place sets the sash and Stop ends the walk. Both directions
// share config_.pane_sashes.
SashStep sash_restore_step(const Json& stored, const char* key, int extent, int reserve,
                           int floor) {
    if (!stored.is_object() || !stored.contains(key)) {
        return {SashAction::Skip};
    }
    const Json& value = stored[key];
    if (!json_truthy(value)) {
        return {SashAction::Skip};  // null, "", 0: nothing stored worth placing
    }
    if (!value.is_number()) {
        return {SashAction::Stop};
    }
    long long whole = 0;
    if (value.is_number_float()) {
        const double d = std::trunc(value.get<double>());
        // NaN or infinity has no integer form, so it stops the restore like a wrong type.
        if (!std::isfinite(d)) {
            return {SashAction::Stop};
        }
        // Casting a double beyond the range of long long is undefined, so it is clamped first;
        // 1e15 still exceeds any int bound below.
        whole = static_cast<long long>(std::clamp(d, -1e15, 1e15));
    } else if (value.is_number_unsigned()) {
        // Capped before the cast, since a huge unsigned value could turn negative.
        whole = static_cast<long long>(
            std::min<unsigned long long>(value.get<unsigned long long>(), 1ULL << 50));
    } else {
        whole = value.get<long long>();
    }
    // Catches fractions such as 0.4, which pass the test above but are cut to 0.
    if (whole == 0) {
        return {SashAction::Skip};
    }
    // With extent 1000, reserve 200 and floor 100 the bound is 800, so a stored 950 becomes 800.
    // With extent 250 the floor wins and the bound is 100.
    const long long bound = std::max(extent - reserve, floor);
    const long long placed = std::min(whole, bound);
    // The upper side already fits, as bound comes from ints; only a very negative value needs
    // raising.
    return {SashAction::Place,
            static_cast<int>(std::max<long long>(placed, std::numeric_limits<int>::min()))};
}

SashMemory::SashMemory(AppConfig& config, PanedWindow* main, PanedWindow* chat,
                       PanedWindow* supervisor, std::function<bool()> show_suggestion,
                       QObject* parent)
    : QObject(parent), config_(config), main_(main), chat_(chat), supervisor_(supervisor),
      show_suggestion_(std::move(show_suggestion)) {
    for (PanedWindow* paned : {main_, chat_, supervisor_}) {
        watch(paned);
    }
}

void SashMemory::watch(PanedWindow* paned) {
    // Handles are child widgets that receive their own mouse events, so the filter on the paned
    // window alone would miss a drag of the sash.
    paned->installEventFilter(this);
    for (int i = 0; i < paned->count(); ++i) {
        paned->handle(i)->installEventFilter(this);
    }
}

const char* SashMemory::key_of(QObject* watched) const {
    QObject* owner = watched;
    if (auto* h = qobject_cast<QSplitterHandle*>(watched)) {
        owner = h->splitter();
    }
    if (owner == main_) return "main";
    if (owner == chat_) return "chat";
    if (owner == supervisor_) return "supervisor";
    return nullptr;
}

bool SashMemory::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        if (const char* key = key_of(watched)) {
            save_sash_position(key);
        }
    } else if (event->type() == QEvent::ChildAdded) {
        // A pane inserted again brings a new handle; watch it too.
        if (auto* h = qobject_cast<QSplitterHandle*>(static_cast<QChildEvent*>(event)->child())) {
            h->installEventFilter(this);
        }
    }
    // The event is only observed; returning true would keep it from the splitter.
    return false;
}

void SashMemory::save_sash_position(const char* key) {
    const PanedWindow* paned = qstrcmp(key, "main") == 0   ? main_
                               : qstrcmp(key, "chat") == 0 ? chat_
                                                           : supervisor_;
    const int position = paned->first_sash_position();
    if (position < 0) {
        return;  // a single pane has no sash
    }
    if (!config_.pane_sashes.is_object()) {
        config_.pane_sashes = Json::object();
    }
    config_.pane_sashes[key] = position;
    QString error;
    // The new position stays in config_ even when writing it fails.
    if (!config_.save(&error) && report_failure_) {
        report_failure_(error);
    }
}

void SashMemory::apply_sash_positions() {
    const Json& stored = config_.pane_sashes;
    // floor limits the bound, not the position: a stored 30 is still placed at 30.
    struct Target {
        const char* key;
        PanedWindow* paned;
        int reserve;
        int floor;
        bool enabled;
    };
    // Order matters: a Stop at "chat" also leaves "supervisor" unplaced.
    const Target targets[] = {
        {"main", main_, 200, 100, true},
        {"chat", chat_, 120, 80, true},
        {"supervisor", supervisor_, 120, 80, show_suggestion_ ? show_suggestion_() : true},
    };
    for (const Target& t : targets) {
        if (!t.enabled) {
            continue;
        }
        // Read at call time, so the windows must already have their laid-out size.
        const int extent = t.paned->orientation() == Qt::Horizontal ? t.paned->width()
                                                                     : t.paned->height();
        const SashStep step = sash_restore_step(stored, t.key, extent, t.reserve, t.floor);
        if (step.action == SashAction::Stop) {
            return;
        }
        if (step.action == SashAction::Place) {
            if (t.paned->shown_pane_count() < 2) {
                return;  // no sash to place: the toolkit refuses, later steps are skipped
            }
            t.paned->place_first_sash(step.position);
        }
    }
}

}  // namespace tessomir::ui
