#include "app/MainWindow.h"
#include "app/QtServices.h"
#include "batch/BatchJob.h"
#include "core/SettingsStore.h"
#include "output/XlsxSpreadsheet.h"

#include <QApplication>
#include <QCoreApplication>
#include <QRandomGenerator>
#include <QTime>

int main(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    // The batch mode, help and version need no display: they run on a plain core application.
    BatchJob job;
    job.initializeFromArguments(arguments);
    if (!job.wantsWindow()) {
        QCoreApplication app(argc, argv);
        job.run();
        return job.exitCode();
    }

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
