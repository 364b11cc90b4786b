#include "core/SettingsStore.h"

#include <QSettings>

namespace
{
const QString kSection = QStringLiteral("Folioscope/");
}

SettingsStore::SettingsStore()
    : m_settings(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
        QStringLiteral("Quorvane"), QStringLiteral("Folioscope")))
{ }

SettingsStore::SettingsStore(const QString& iniPath)
    : m_settings(std::make_unique<QSettings>(iniPath, QSettings::IniFormat))
{ }

SettingsStore::~SettingsStore() = default;

QString SettingsStore::readSetting(const QString& key, const QString& defaultValue) const
{
    m_settings->sync();
    const QVariant value = m_settings->value(kSection + key);
    return value.isValid() ? value.toString() : defaultValue;
}

void SettingsStore::writeSetting(const QString& key, const QString& value)
{
    m_settings->setValue(kSection + key, value);
    m_settings->sync();
}

std::optional<double> SettingsStore::readNumber(const QString& key, double defaultValue) const
{
    m_settings->sync();
    const QVariant value = m_settings->value(kSection + key);
    if (!value.isValid())
        return defaultValue;
    return settingToNumber(value.toString());
}

std::optional<double> SettingsStore::read(const Setting& setting) const
{
    return readNumber(QString::fromLatin1(setting.key), setting.defaultValue);
}

QString SettingsStore::readText(const Setting& setting) const
{
    return readSetting(QString::fromLatin1(setting.key), QString());
}

void SettingsStore::write(const Setting& setting, bool on)
{
    write(setting, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsStore::write(const Setting& setting, const QString& value)
{
    writeSetting(QString::fromLatin1(setting.key), value);
}

std::optional<double> settingToNumber(const QString& text)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}
