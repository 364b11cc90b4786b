// The test programs' main: a Qt application (so event loops, processes and widgets work inside
// tests), a private settings and runtime folder, and a guard that turns a modal dialog that would
// wait forever into a test failure.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#ifdef _WIN32
#include "tests/support/PrivateRegistry.h"
#endif

#ifdef FOLIOSCOPE_GUI_TESTS
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config"));
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(config);
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_CONFIG_HOME", config.toUtf8());
    qputenv("XDG_RUNTIME_DIR", runtime.toUtf8());
#ifdef _WIN32
    // The registry's settings go to a key of this run's own, removed at its end.
    const PrivateRegistry registry;
#endif

    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);

#ifdef FOLIOSCOPE_GUI_TESTS
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "a real modal dialog opened: " << modal->windowTitle().toStdString();
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
            else
                modal->close();
        }
    });
    guard.start(500);
#endif
    return RUN_ALL_TESTS();
}
