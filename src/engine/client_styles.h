// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The conversation styles of the AI client (counsellor role): their names, the tooltip that
// describes each, and the paragraph that tells the model how to play it. The paragraph sits
// in the system entry; these helpers add, remove and replace it without touching the rest.
#include <QString>
#include <QStringList>
#include <vector>

namespace tessomir {

struct ClientStyle {
    QString name;      // shown in the selector and the status text
    QString tooltip;   // shown on the selector while this style is chosen
    QString prompt;    // for the model; empty for the default style
};

inline const QString DEFAULT_CLIENT_STYLE = QStringLiteral("默认");
// Opens the style paragraph, after one blank line.
inline const QString CLIENT_STYLE_HEADING = QStringLiteral("\n\n【对话风格】");

// "默认" first, then the six styles in the selector's order.
const std::vector<ClientStyle>& client_styles();
QStringList client_style_names();
// The style of that name, or the default one for a name that is not in the table.
const ClientStyle& client_style(const QString& name);

// "\n\n【对话风格】{prompt}", or "" for the default style.
QString client_style_paragraph(const QString& style);
// The system prompt with the style's paragraph appended (unchanged for the default style).
QString with_client_style(const QString& system_prompt, const QString& style);
// The system entry without any style paragraph (wherever it sits).
QString strip_client_style(const QString& system_entry);
// The system entry with its style paragraph replaced by that of `style`. A loaded round's
// entry ends with its continuation text: the paragraph goes before it.
QString restyle_system_entry(const QString& system_entry, const QString& continuation,
                             const QString& style);

}  // namespace tessomir
