#include "core/SettingsStore.h"

#include <gtest/gtest.h>

#include <QSettings>

#ifdef _WIN32
#include <windows.h>
#endif

namespace
{
// The value the system's own store holds for the key, read without the program's store.
QString storedValue(const QString& key)
{
#ifdef _WIN32
    wchar_t value[64] = {};
    DWORD size = sizeof value;
    if (::RegGetValueW(HKEY_CURRENT_USER, L"Software\\Quorvane\\Folioscope",
            reinterpret_cast<const wchar_t*>(key.utf16()), RRF_RT_REG_SZ, nullptr, value, &size)
        != ERROR_SUCCESS)
        return QStringLiteral("(none)");
    return QString::fromWCharArray(value);
#else
    const QString file
        = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Quorvane/Folioscope.conf");
    return QSettings(file, QSettings::IniFormat)
        .value(QStringLiteral("Folioscope/") + key, QStringLiteral("(none)"))
        .toString();
#endif
}
} // namespace

// The user's store is where the system keeps such choices: a file in the user's configuration
// folder, or on Windows the registry, the application Quorvane's section Folioscope as one key
// of text values. The test main points both at private places, so this never touches the user's
// own settings.
TEST(SettingsLocation, TheUsersStoreIsWhereTheSystemKeepsSettings)
{
    const struct
    {
        const char* key;
        const char* value;
    } cases[] = {
        { "Extension", "pdf" },
        { "Column2", "0" },
        { "ShowAgain", "1" },
    };
    SettingsStore store;
    for (const auto& c : cases) {
        store.writeSetting(QString::fromLatin1(c.key), QString::fromLatin1(c.value));
        EXPECT_EQ(storedValue(QString::fromLatin1(c.key)), QString::fromLatin1(c.value)) << c.key;
        EXPECT_EQ(SettingsStore().readSetting(QString::fromLatin1(c.key), QString()),
            QString::fromLatin1(c.value))
            << c.key;
    }
}
