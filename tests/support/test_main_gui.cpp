// SPDX-License-Identifier: GPL-3.0-or-later
// Test main for widget, export and end-to-end tests: a QApplication on the offscreen platform.
#include "core/logging.h"

#include <QApplication>
#include <QPointer>
#include <QStandardPaths>
#include <QWidget>
#include <gtest/gtest.h>

#include <set>

namespace {

// Every test starts with the windows that were there before it and ends without new ones: a
// window a test leaves open (a parentless viewer, a dialog nobody deleted) fails that test and
// is deleted here, so the next test in the same process starts clean.
class LeftWindowsCheck : public ::testing::EmptyTestEventListener {
public:
    void OnTestStart(const ::testing::TestInfo&) override {
        before_.clear();
        for (QWidget* w : QApplication::topLevelWidgets()) before_.insert(w);
    }

    void OnTestEnd(const ::testing::TestInfo&) override {
        // What a test closed with deleteLater() is gone once the posted deletions ran.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::vector<QPointer<QWidget>> left;
        QStringList names;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (before_.count(w) != 0 || is_qt_own(w)) continue;
            left.emplace_back(w);
            names << QStringLiteral("%1 \"%2\"%3")
                         .arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle(),
                              w->isVisible() ? QStringLiteral(" (shown)") : QString());
        }
        if (left.empty()) return;
        ADD_FAILURE() << "the test left " << left.size() << " top-level widget(s) behind: "
                      << names.join(QStringLiteral(", ")).toStdString();
        for (const QPointer<QWidget>& w : left) delete w.data();   // a parent takes its child windows along
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private:
    // Qt keeps a few windows of its own between uses (the tool tip).
    static bool is_qt_own(const QWidget* w) { return w->inherits("QTipLabel"); }

    std::set<const QWidget*> before_;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // PortAudio sees only the null device, whatever sound system the machine has; the
    // programs a test starts inherit it.
    qputenv("ALSA_CONFIG_PATH", TESSOMIR_TEST_ALSA_CONFIG);
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tessomir"));
    // The window's QSettings (per-user config location) go under ~/.qttest, inside a test's
    // temporary HOME, never into the user's own configuration.
    QStandardPaths::setTestModeEnabled(true);
    tessomir::install_log_handler();
    // Appended after the default printer, whose end-of-test line then already shows this failure
    // (gtest calls the listeners' OnTestEnd in reverse order).
    ::testing::UnitTest::GetInstance()->listeners().Append(new LeftWindowsCheck);
    return RUN_ALL_TESTS();
}
