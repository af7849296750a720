#pragma once
// What the engine asks of the window. The engine reaches the window only through this
// interface; tests use tests/support/FakeView.
#include "core/json_io.h"

#include <QString>

namespace tessomir {

class CounselingApp;

class View {
public:
    virtual ~View() = default;

    // Start-up: build the window on the application (the constructor's window step) and,
    // without a chat key, the API settings dialog 100 ms later.
    virtual void create_widgets(CounselingApp& app) = 0;
    virtual void show_api_dialog() = 0;

    // Transcript
    virtual void insert_message_to_display(const QString& role, const QString& content,
                                           const Json& analysis) = 0;
    virtual void refresh_display(bool keep_position) = 0;
    // Supervisor pane
    virtual void clear_supervisor() = 0;
    // Status bar
    virtual void set_hint(const QString& text) = 0;
    virtual void clear_hint() = 0;
    virtual void flash_hint(const QString& text, int duration_ms = 4000) = 0;
    virtual void update_status() = 0;
    // Message input box
    virtual void clear_placeholder() = 0;
    virtual QString input_text() const = 0;
    virtual void clear_input() = 0;
    virtual void set_input_locked(bool locked) = 0;
    // Modal boxes; closing a question counts as No.
    virtual bool ask_yes_no(const QString& title, const QString& text) = 0;
    virtual void show_info(const QString& title, const QString& text) = 0;
    virtual void show_warning(const QString& title, const QString& text) = 0;
    virtual void show_error(const QString& title, const QString& text) = 0;
};

}  // namespace tessomir
