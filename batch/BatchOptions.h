#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What `folioscope --batch` was asked to do.
struct BatchOptions
{
    QStringList paths;
    QString extension = QStringLiteral("pdf");
    // Column headers from the property catalogue, in catalogue order.
    QStringList properties;
    QString outputFile; // empty: standard output
    QString xlsxFile; // set: write a workbook instead of text
    QString passwordFile; // set: its first line is tried for every file that needs a password
    // Seconds the dump program and the file details helper may take per file; 0 for no limit.
    double timeoutSeconds = 30;
};

struct CommandLine
{
    enum class Action
    {
        Window, // no batch option: start the window
        Batch,
        Help,
        Version,
        UsageError,
    };
    Action action = Action::Window;
    BatchOptions batch;
    QString error; // for UsageError
};

// Reads the program's arguments (without the program name).
CommandLine parseCommandLine(const QStringList& arguments);

QString usageText();
QString versionText();
