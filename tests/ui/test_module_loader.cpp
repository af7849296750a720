// Our shared modules are found beside the installed program (<prefix>/<libdir>/tessomir seen
// from <prefix>/<bindir>) and in the build tree; a module that is not there gives a reason.
#include "ui/dialogs/progress_plot.h"
#include "ui/module_loader.h"

#include <QDir>
#include <gtest/gtest.h>

namespace tessomir::ui {
namespace {

TEST(ModuleLoader, LooksBesideTheInstalledProgramFirst) {
    const QString prefix = QStringLiteral("/opt/tessomir-test");
    const QString bin = prefix + QStringLiteral("/" TESSOMIR_TEST_INSTALL_BINDIR);
    const QStringList dirs = module_directories(bin);
    ASSERT_GE(dirs.size(), 1);
    EXPECT_EQ(dirs.first(), prefix + QStringLiteral("/" TESSOMIR_TEST_INSTALL_LIBDIR "/tessomir"));
    // Then the build tree's, once.
    EXPECT_EQ(dirs.count(QStringLiteral(TESSOMIR_TEST_BUILD_MODULE_DIR)), 1);
}

TEST(ModuleLoader, FindsTheChartModuleOfTheBuildTree) {
    QString error;
    const QFunctionPointer build = module_function(QString::fromLatin1(kProgressPlotModule), kProgressPlotSymbol, &error);
    EXPECT_NE(build, nullptr) << error.toStdString();
}

TEST(ModuleLoader, AMissingModuleOrFunctionIsNullWithTheReason) {
    QString error;
    EXPECT_EQ(module_function(QStringLiteral("tessomir_no_such_module"), "anything", &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("tessomir_no_such_module"))) << error.toStdString();
    EXPECT_EQ(module_function(QString::fromLatin1(kProgressPlotModule), "tessomir_no_such_function", &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("tessomir_no_such_function"))) << error.toStdString();
}

}  // namespace
}  // namespace tessomir::ui
