#include "app/MainWindow.h"
#include "app/QtServices.h"
#include "batch/BatchMode.h"
#include "batch/BatchOptions.h"
#include "core/SettingsStore.h"
#include "output/XlsxSpreadsheet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTime>

#include <cstdio>

namespace
{
// The batch mode, help and version need no display: they run on a plain core application.
int runWithoutWindow(int argc, char* argv[], const CommandLine& line)
{
    QCoreApplication app(argc, argv);
    switch (line.action) {
    case CommandLine::Action::Help:
        std::fputs(usageText().toUtf8().constData(), stdout);
        return 0;
    case CommandLine::Action::Version:
        std::fputs(versionText().toUtf8().constData(), stdout);
        return 0;
    case CommandLine::Action::UsageError:
        std::fprintf(
            stderr, "folioscope: %s\nTry 'folioscope --help'.\n", line.error.toUtf8().constData());
        return 2;
    default:
        return runBatch(line.batch, QCoreApplication::applicationDirPath(), stdout, stderr);
    }
}
} // namespace

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine line = parseCommandLine(arguments);
    if (line.action != CommandLine::Action::Window)
        return runWithoutWindow(argc, argv, line);

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Folioscope"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));

    QtPrompts prompts;
    QtFileDialogs dialogs;
    QtDesktop desktop;
    SettingsStore settings;
    // Seeded from the seconds since midnight, as every start draws afresh.
    QRandomGenerator random(quint32(QTime::currentTime().msecsSinceStartOfDay() / 1000));
    Services services { prompts, dialogs, desktop, settings, QCoreApplication::applicationDirPath(),
        [&random] { return random.generateDouble(); },
        [&desktop] { return std::make_unique<XlsxSpreadsheet>(desktop); } };

    MainWindow window(services);
    prompts.setOwner(&window);
    dialogs.setOwner(&window);
    window.startUp();
    window.show();
    return app.exec();
}
