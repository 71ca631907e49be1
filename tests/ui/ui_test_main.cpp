// The window tests run in one application object, with English number and date formats so that
// the read-outs and menu items can be compared as text.

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "application.h"

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // The tests never need a screen; CTest sets this too, but listing the tests happens without it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TApplication application(argc, argv);
    // Remembered folders and recent files go to a test location, never the user's settings; and to
    // one of this process's own, since CTest runs several test processes at once and one's
    // clearing the settings must not empty another's recent files.
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("chaosgame-tests"));
    const QTemporaryDir settingsFolder;
    if (!settingsFolder.isValid())
        return 1;
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, settingsFolder.path());
    // The exploration kept for recovery likewise.
    qputenv("XDG_STATE_HOME", QFile::encodeName(settingsFolder.path() + QStringLiteral("/state")));
    return RUN_ALL_TESTS();
}
