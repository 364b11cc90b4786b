/*
 * Keeps the program's choices in a QSettings store that settings() opens on first use. On Unix,
 * settings() first checks that the file is a regular one within kFileLimit; otherwise it drops the
 * store and says why. Reads sync before taking a value and writes sync after setting one. Either
 * then calls checkFile, which turns a failed QSettings status into one message and finds the
 * reason by probing the file with stat, open and access. Both paths share m_troubleSaid, so a
 * store gives at most one message.
 */
#include "core/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace
{
const QString kSection = QStringLiteral("Folioscope/");

#ifdef Q_OS_UNIX
QString systemMessage(int error)
{
    // The system's text for an error number, decoded in the local 8-bit encoding.
    return QString::fromLocal8Bit(std::strerror(error));
}
#endif
} // namespace

QString settingsReadProblem(const QString& file)
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(file);
    struct stat status
    {
    };
    // No file (nor a folder for one) is nothing to read: the defaults hold.
    if (::stat(path.constData(), &status) != 0)
        return errno == ENOENT || errno == ENOTDIR ? QString() : systemMessage(errno);
    // A folder is named as such, because opening a folder read-only would succeed.
    if (S_ISDIR(status.st_mode))
        return systemMessage(EISDIR);
    // O_NONBLOCK keeps the open from waiting on a pipe that has no writer. The descriptor is
    // closed at once, since only whether it opens counts.
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return systemMessage(errno);
    ::close(fd);
#else
    Q_UNUSED(file);
#endif
    return {};
}

QString settingsWriteProblem(const QString& file)
{
#ifdef Q_OS_UNIX
    const QByteArray path = QFile::encodeName(file);
    struct stat status
    {
    };
    if (::stat(path.constData(), &status) == 0) {
        if (S_ISDIR(status.st_mode))
            return systemMessage(EISDIR);
        const int fd = ::open(path.constData(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0)
            return systemMessage(errno);
        ::close(fd);
    } else if (errno != ENOENT) {
        // ENOENT is no problem here: the file will be made, and the folder walk below checks that
        // it can be.
        return systemMessage(errno);
    }
    // The file is saved through a new file beside it, and its folders are made as needed: the
    // nearest folder that exists must take new entries.
    QString folder = QFileInfo(file).absolutePath();
    // Climbs from the file's folder to the first folder that exists. For example, for
    // /h/.config/A/f.conf with A missing, /h/.config must be a folder this user may write into and
    // enter.
    for (;;) {
        const QByteArray name = QFile::encodeName(folder);
        if (::stat(name.constData(), &status) == 0) {
            if (!S_ISDIR(status.st_mode))
                return systemMessage(ENOTDIR);
            if (::access(name.constData(), W_OK | X_OK) != 0)
                return systemMessage(errno);
            break;
        }
        if (errno != ENOENT)
            return systemMessage(errno);
        const QString up = QFileInfo(folder).absolutePath();
        // At the root the parent is the folder itself, so the walk ends there.
        if (up == folder)
            break;
        folder = up;
    }
#else
    Q_UNUSED(file);
#endif
    return {};
}

QString settingsFileProblem(const QString& file)
{
#ifdef Q_OS_UNIX
    struct stat status
    {
    };
    // A file that is not there may still be made, so it is no problem.
    if (::stat(QFile::encodeName(file).constData(), &status) != 0)
        return {};
    if (!S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode))
        return QStringLiteral("it is not a regular file");
    // With kFileLimit at 1 << 20, the shift gives 1, so the text reads "larger than 1 MiB".
    if (S_ISREG(status.st_mode) && status.st_size > SettingsStore::kFileLimit)
        return QStringLiteral("it is larger than %1 MiB").arg(SettingsStore::kFileLimit >> 20);
#else
    Q_UNUSED(file);
#endif
    return {};
}

// On Unix the user's store is a file in the user's configuration folder, as QSettings would
// choose it; naming it here lets the store look at it before QSettings opens it. On Windows it is
// the registry.
SettingsStore::SettingsStore()
#ifdef Q_OS_UNIX
    : m_file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Quorvane/Folioscope.conf"))
#endif
{ }

SettingsStore::SettingsStore(const QString& iniPath)
    : m_file(iniPath)
{ }

SettingsStore::~SettingsStore() = default;

QSettings* SettingsStore::settings() const
{
    // The check runs on every call, so a file later replaced by a pipe, or grown past the limit,
    // is caught even after the store was opened.
    if (!m_file.isEmpty()) {
        const QString problem = settingsFileProblem(m_file);
        if (!problem.isEmpty()) {
            // What was read before stays out of use too: the file is not the store now.
            m_settings.reset();
            sayTrouble(QStringLiteral("Folioscope cannot read its settings from %1: %2.\n\n"
                                      "It goes on with the default settings, and changes are "
                                      "not kept.")
                           .arg(QDir::toNativeSeparators(m_file), problem));
            // Null makes readers return their defaults and makes writers drop the value.
            return nullptr;
        }
    }
    // Not a file: the registry, where the application Quorvane's section Folioscope is the key
    // HKEY_CURRENT_USER\Software\Quorvane\Folioscope.
    if (!m_settings)
        m_settings = m_file.isEmpty()
            ? std::make_unique<QSettings>(
                QStringLiteral("HKEY_CURRENT_USER\\Software\\Quorvane"), QSettings::NativeFormat)
            : std::make_unique<QSettings>(m_file, QSettings::IniFormat);
    return m_settings.get();
}

QString SettingsStore::readSetting(const QString& key, const QString& defaultValue) const
{
    QSettings* const store = settings();
    if (!store)
        return defaultValue;
    // Syncing first reloads what is on disk and sets the status that checkFile then looks at.
    store->sync();
    checkFile(false);
    const QVariant value = store->value(kSection + key);
    return value.isValid() ? value.toString() : defaultValue;
}

void SettingsStore::writeSetting(const QString& key, const QString& value)
{
    QSettings* const store = settings();
    if (!store)
        return;
    store->setValue(kSection + key, value);
    store->sync();
    checkFile(true);
}

std::optional<double> SettingsStore::readNumber(const QString& key, double defaultValue) const
{
    QSettings* const store = settings();
    if (!store)
        return defaultValue;
    store->sync();
    checkFile(false);
    const QVariant value = store->value(kSection + key);
    if (!value.isValid())
        return defaultValue;
    // A stored "abc" gives nullopt, while an absent key gave the default above.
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

QString SettingsStore::fileName() const
{
    if (!m_file.isEmpty())
        return m_file;
    // Without a file of its own (the registry), the name is asked of QSettings, which may open the
    // store.
    const QSettings* const store = settings();
    return store ? store->fileName() : QString();
}

void SettingsStore::onTrouble(std::function<void(const QString& message)> say)
{
    m_onTrouble = std::move(say);
}

// QSettings tells only that a sync failed, not why: the reason is found by trying the file as the
// store uses it. A file that cannot be read is said as such, whichever use met it first.
void SettingsStore::sayTrouble(const QString& message) const
{
    // With no handler set, the flag stays clear, so the first trouble met after a handler is set
    // is still said.
    if (m_troubleSaid || !m_onTrouble)
        return;
    m_troubleSaid = true;
    m_onTrouble(message);
}

void SettingsStore::checkFile(bool writing) const
{
    // m_settings is set here, because every caller got a non-null store from settings() first.
    if (m_troubleSaid || !m_onTrouble || m_settings->status() == QSettings::NoError)
        return;
    m_troubleSaid = true;
    const QString file = QDir::toNativeSeparators(fileName());
    const QString unreadable = settingsReadProblem(fileName());
    const QString unwritable = settingsWriteProblem(fileName());
    const bool formatError = m_settings->status() == QSettings::FormatError;
    // The read message is given when the file cannot be read, is not a settings file, or failed a
    // read while writing would work. Otherwise the keep message is given, e.g. when a write to a
    // readable but read-only file fails.
    if (!unreadable.isEmpty() || formatError || (!writing && unwritable.isEmpty())) {
        QString reason = unreadable;
        if (reason.isEmpty())
            reason = formatError ? QStringLiteral("it is not a settings file")
                                 : QStringLiteral("it could not be read");
        // The clause saying that changes are not kept is added only when a write would fail too.
        m_onTrouble(QStringLiteral("Folioscope cannot read its settings from %1: %2.\n\n"
                                   "It goes on with the default settings%3.")
                        .arg(file, reason,
                            unwritable.isEmpty() ? QString()
                                                 : QStringLiteral(", and changes are not kept")));
        return;
    }
    m_onTrouble(
        QStringLiteral("Folioscope cannot keep its settings in %1: %2.\n\n"
                       "Changes made now are not kept for the next start.")
            .arg(file,
                unwritable.isEmpty() ? QStringLiteral("it could not be written") : unwritable));
}

std::optional<double> settingToNumber(const QString& text)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return number;
}
