#pragma once

#include <QString>
#include <QStringList>

class SettingsStore;
class Steps;

// Where a run takes its columns from.
class ColumnSource
{
public:
    virtual ~ColumnSource() = default;

    // The run's column headers: "Filename", then the chosen properties in catalogue order.
    // Failing steps go to `steps`.
    virtual QStringList headers(Steps& steps) const = 0;
};

// The window's columns, from the stored selection: every property whose "ColumnN" setting
// (default "1") is the number 1. A stored text that is not a number is reported at its step, and
// the property's column is added all the same.
class StoredColumns : public ColumnSource
{
public:
    explicit StoredColumns(const SettingsStore& settings)
        : m_settings(settings)
    { }
    QStringList headers(Steps& steps) const override;

private:
    const SettingsStore& m_settings;
};

// Columns named by their headers; unknown headers are left out.
class ChosenColumns : public ColumnSource
{
public:
    explicit ChosenColumns(QStringList headers)
        : m_headers(std::move(headers))
    { }
    QStringList headers(Steps& steps) const override;

private:
    QStringList m_headers;
};
