// folioscope-smoke --check: prints one line per library and exits 0 when every one works.
// folioscope-smoke [SECONDS]: shows a window with the same lines, the splash picture and the
// hand cursor beside the program, and closes after SECONDS (default 20).
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QUtil.hh>
#include <xlsxwriter.h>

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <cstdio>
#include <stdexcept>
#include <thread>

namespace
{

// Paths count from the executable's folder, not the working directory, so the files installed
// beside it are found wherever it is started from.
QString beside(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

// Opens the sample PDF and reads its page count from the catalog's /Pages /Count; when qpdf
// throws, main prints the message and exits 1.
QString qpdfLine()
{
    QPDF pdf;
    pdf.setSuppressWarnings(true);
    const QString path = beside(QStringLiteral("Samples/Annual Report 2023.pdf"));
    // qpdf takes UTF-8 names on Windows too.
    pdf.processFile(QDir::toNativeSeparators(path).toUtf8().constData());
    const int pages = pdf.getRoot().getKey("/Pages").getKey("/Count").getIntValueAsInt();
    return QStringLiteral("qpdf %1: PDF %2, %3 pages")
        .arg(QString::fromStdString(QPDF::QPDFVersion()))
        .arg(QString::fromStdString(pdf.getPDFVersion()))
        .arg(pages);
}

// The workbook goes into a temporary folder that is removed when dir leaves scope, after the size
// in the returned line has been read.
QString xlsxLine()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("smoke.xlsx"));
    // libxlsxwriter is given the name in the local 8-bit encoding, where qpdf above is given
    // UTF-8.
    lxw_workbook* book = workbook_new(QDir::toNativeSeparators(path).toLocal8Bit().constData());
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    worksheet_write_string(sheet, 0, 0, "Filename", nullptr);
    if (workbook_close(book) != LXW_NO_ERROR)
        throw std::runtime_error("libxlsxwriter could not write " + path.toStdString());
    return QStringLiteral("libxlsxwriter %1: %2 bytes written")
        .arg(QStringLiteral(LXW_VERSION))
        .arg(QFileInfo(path).size());
}

// join makes the worker's write visible here, so "lost" shows only if the thread never ran its
// body.
QString threadLine()
{
    int answer = 0;
    std::thread worker([&answer] { answer = 42; });
    worker.join();
    return QStringLiteral("std::thread: %1").arg(answer == 42 ? "joined" : "lost");
}

// Writes, syncs and reads back one value, then clears the group so nothing is left behind; the
// line shows where the settings were stored.
QString settingsLine()
{
    QSettings settings(QStringLiteral("Quorvane"), QStringLiteral("FolioscopeSmoke"));
    settings.setValue(QStringLiteral("Check1"), QStringLiteral("1"));
    settings.sync();
    const QString read = settings.value(QStringLiteral("Check1")).toString();
    const QString where = settings.fileName();
    settings.clear();
    return QStringLiteral("settings: %1 from %2").arg(read, where);
}

// The checks run in list order, and the first that throws stops the rest.
QStringList checks()
{
    return { QStringLiteral("Qt %1 on %2").arg(qVersion(), QSysInfo::prettyProductName()),
        qpdfLine(), xlsxLine(), threadLine(), settingsLine() };
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QStringList lines;
    try {
        lines = checks();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    // --check anywhere among the arguments prints the lines instead of showing the window.
    if (args.contains(QStringLiteral("--check"))) {
        for (const QString& line : lines)
            std::printf("%s\n", line.toUtf8().constData());
        return 0;
    }

    QWidget window;
    window.setWindowTitle(QStringLiteral("Folioscope"));
    // The layout and both labels end up owned by window, so none is deleted by hand.
    auto* layout = new QVBoxLayout(&window);
    auto* picture = new QLabel;
    picture->setPixmap(QPixmap(beside(QStringLiteral("Splash/splash.png"))));
    layout->addWidget(picture);
    auto* text = new QLabel(lines.join(QLatin1Char('\n')));
    layout->addWidget(text);
    const QPixmap hand(beside(QStringLiteral("HAND-M.CUR")));
    // A missing cursor file gives a null pixmap and leaves the default cursor.
    if (!hand.isNull())
        window.setCursor(QCursor(hand));
    window.show();
    // "5" gives 5000 ms; an argument that is no number gives 0 from toInt, so the window closes as
    // soon as the event loop starts.
    const int seconds = args.size() > 1 ? args.at(1).toInt() : 20;
    QTimer::singleShot(seconds * 1000, &app, &QApplication::quit);
    return app.exec();
}
