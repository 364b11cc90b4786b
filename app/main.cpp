#include "MainWindow.h"
#include "QtServices.h"
#include "SettingsStore.h"
#include "output/XlsxSpreadsheet.h"

#include <QApplication>
#include <QRandomGenerator>
#include <QTime>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Folioscope"));
    QApplication::setOrganizationName(QStringLiteral("Quorvane"));

    QtPrompts prompts;
    QtFileDialogs dialogs;
    QtDesktop desktop;
    SettingsStore settings;
    // Seeded from the seconds since midnight, as every start draws afresh.
    QRandomGenerator random(quint32(QTime::currentTime().msecsSinceStartOfDay() / 1000));
    Services services{prompts,
                      dialogs,
                      desktop,
                      settings,
                      QCoreApplication::applicationDirPath(),
                      [&random] { return random.generateDouble(); },
                      [&desktop] { return std::make_unique<XlsxSpreadsheet>(desktop); }};

    MainWindow window(services);
    prompts.setOwner(&window);
    dialogs.setOwner(&window);
    window.startUp();
    window.show();
    return app.exec();
}
