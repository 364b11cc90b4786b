#include "app/MainWindow.h"
#include "app/ProgramArguments.h"
#include "app/QtServices.h"
#include "batch/BatchJob.h"
#include "core/SettingsStore.h"
#include "extract/ToolProcess.h"
#include "output/XlsxSpreadsheet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTime>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace
{
// The files and folders the window starts with: what is left of the command line once Qt has
// taken its own options (-platform, -style, ...). Any other option is a mistake without --batch;
// after "--" every argument is a path.
std::optional<QStringList> startPaths(const QStringList& arguments, QString& unknownOption)
{
    QStringList paths;
    bool onlyPaths = false;
    for (const QString& argument : arguments) {
        if (onlyPaths || !argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            paths.append(argument);
        } else if (argument == QLatin1String("--")) {
            onlyPaths = true;
        } else {
            unknownOption = argument;
            return std::nullopt;
        }
    }
    return paths;
}
} // namespace

int main(int argc, char* argv[])
{
    const QStringList arguments = programArguments(argc, argv);
    // The batch mode, help and version need no display: they run on a plain core application.
    BatchJob job;
    job.initializeFromArguments(arguments);
    if (!job.wantsWindow()) {
        useStartingConsole();
        QCoreApplication app(argc, argv);
        job.run();
        return job.exitCode();
    }

    // Ended by a signal, the window takes its programs and private folders with it, as the batch
    // mode does.
    installTerminationCleanup();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Folioscope"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.quorvane.Folioscope"));

    // Qt has taken its own options out of argv; the rest are paths.
    const QStringList remaining = argumentsLeftByQt(argc, argv);
    QString unknownOption;
    const std::optional<QStringList> paths = startPaths(remaining, unknownOption);
    if (!paths) {
        useStartingConsole();
        std::fprintf(stderr, "folioscope: %s: options need --batch\nTry 'folioscope --help'.\n",
            unknownOption.toLocal8Bit().constData());
        return 2;
    }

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
    // Added once the window runs, as a drop would be, so a large folder fills the list in view.
    if (!paths->isEmpty())
        QTimer::singleShot(0, &window, [&window, &paths] { window.addStartPaths(*paths); });
    return app.exec();
}
