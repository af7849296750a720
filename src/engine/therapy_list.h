// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The therapy approaches on offer: the built-in ones followed by the user's own, which are
// kept in their file.
#include "core/therapy_rules.h"

#include <QString>
#include <QStringList>

namespace tessomir {

// What adding or deleting an approach did; the window turns it into its texts and boxes.
struct TherapyListChange {
    enum Kind { Nothing, AlreadyExists, NotCustom, Added, Deleted } kind = Nothing;
    QString name;    // the (trimmed) approach added, refused or deleted
    QString shown;   // the approach to show and start next: the added one, or the first one
    QString save_error;   // why the file could not be written (memory keeps the change); "" when written
};

class TherapyList {
public:
    // Loads the custom approaches (a missing or unreadable file gives none).
    explicit TherapyList(QString file);

    const QStringList& custom_therapies() const { return custom_therapies_; }
    const QStringList& all_therapies() const { return all_therapies_; }
    bool is_custom(const QString& name) const { return can_delete_therapy(name, custom_therapies_); }

    // The dialog's text: trimmed; blank does nothing, an existing name is refused, a new one
    // is appended and written.
    TherapyListChange add(const QString& input);
    // Only a custom approach is deleted (and the file rewritten).
    TherapyListChange remove(const QString& name);

private:
    // Rewrites the file and the full list; returns the write failure, "" when written.
    QString changed();

    QString file_;
    QStringList custom_therapies_;
    QStringList all_therapies_;
};

}  // namespace tessomir
