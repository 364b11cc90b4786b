#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

// A number the program keeps in the store: its key and its value while none is stored. Every
// setting is declared once as one of these (see WindowSettings.h and the property catalogue).
struct Setting
{
    const char* key;
    double defaultValue;
};

// The per-user store of the program's choices: text values under organisation "Quorvane",
// application "Folioscope", section "Folioscope". Nothing is cached: every read goes to the
// store and every write is saved at once.
//
// A file that cannot be read gives the defaults, and one that cannot be written keeps no
// change; the store then says so once, through the handler given to onTrouble(). The file is
// opened only when it is a regular file of at most kFileLimit bytes: anything else in its place
// (a pipe, a device, a file far larger than any the program writes) is not read, nor written.
class SettingsStore
{
public:
    static constexpr qint64 kFileLimit = 1 << 20;

    // The user's own store: ~/.config/Quorvane/Folioscope.conf here, the registry key
    // HKEY_CURRENT_USER\Software\Quorvane\Folioscope on Windows.
    SettingsStore();
    // A store in an INI file at the given path (used by tests and tools).
    explicit SettingsStore(const QString& iniPath);
    ~SettingsStore();

    QString readSetting(const QString& key, const QString& defaultValue) const;
    void writeSetting(const QString& key, const QString& value);

    // Reads a key as a number. An absent key gives the default; a stored text that is not a
    // number gives nullopt, so the caller decides what that means.
    std::optional<double> readNumber(const QString& key, double defaultValue) const;

    // The setting as a number, its default when none is stored; nullopt for a stored text that is
    // not a number.
    std::optional<double> read(const Setting& setting) const;
    // The setting's stored text; empty when none is stored.
    QString readText(const Setting& setting) const;
    // A two-state choice, stored as "1" or "0".
    void write(const Setting& setting, bool on);
    void write(const Setting& setting, const QString& value);

    // The file the settings are kept in.
    QString fileName() const;

    // Told, once, the first time a read finds the file cannot be read or a write finds it cannot
    // be written: a plain sentence naming the file and the system's reason. Trouble met while no
    // handler is set is told to the next one set.
    void onTrouble(std::function<void(const QString& message)> say);

private:
    // The store, once its file may be opened; null while it may not (said once).
    QSettings* settings() const;
    // Looks at the file after a read or a write has gone to it.
    void checkFile(bool writing) const;
    void sayTrouble(const QString& message) const;

    QString m_file; // empty for a store that is not a file (the registry)
    mutable std::unique_ptr<QSettings> m_settings;
    std::function<void(const QString&)> m_onTrouble;
    mutable bool m_troubleSaid = false;
};

// Why the file cannot be read, or written in place as the store writes it (the file itself, and
// a new file beside it); empty when it can, or when the system gives no reason.
QString settingsReadProblem(const QString& file);
QString settingsWriteProblem(const QString& file);
// Why the store may not open the file at all; empty when it may (a regular file within the
// limit, or none).
QString settingsFileProblem(const QString& file);

// Converts a stored text to a number: surrounding blanks allowed, decimal point, nothing else.
std::optional<double> settingToNumber(const QString& text);
