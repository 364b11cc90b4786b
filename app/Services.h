#pragma once

#include <QString>

#include <functional>
#include <memory>

class Desktop;
class FileDialogs;
class Prompts;
class SettingsStore;
class Spreadsheet;

// What the windows need from the platform, handed in so tests can pass scripted stand-ins.
struct Services
{
    Prompts& prompts;
    FileDialogs& dialogs;
    Desktop& desktop;
    SettingsStore& settings;
    // The folder that holds the running program, without a trailing separator except at the
    // root: the dump program, the cursor, the skin, Splash/ and Samples/ are looked up there.
    QString programFolder;
    // A number drawn uniformly from [0, 1).
    std::function<double()> random;
    // Makes the spreadsheet a results export writes into.
    std::function<std::unique_ptr<Spreadsheet>()> makeSpreadsheet;
};
