/*
 * Converts file names between system bytes and Qt text without losing a byte. pathFromNative keeps
 * valid UTF-8 runs as text and turns each stray byte into U+DC00 plus its value, and nativePath
 * reverses that. The fopen, std::filesystem and stat helpers all pass through nativePath.
 * shownPath escapes names for display. On Windows the raw-byte test always returns false, so names
 * stay plain UTF-16.
 */
#include "core/NativePath.h"

#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace
{
constexpr char16_t kRawByteBase = 0xDC00;

// A raw byte is an unpaired surrogate: U+DC80..U+DCFF is also the second half of many emoji. On
// Windows names are UTF-16 and hold no raw bytes; a lone surrogate there is a character.
bool isRawByte(const QString& path, qsizetype i)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    Q_UNUSED(i);
    return false;
#endif
    const char16_t c = path.at(i).unicode();
    // A low surrogate that follows a high one belongs to a real character, so only an unpaired one
    // counts as a raw byte.
    return c >= 0xDC80 && c <= 0xDCFF && (i == 0 || !path.at(i - 1).isHighSurrogate());
}

#ifndef Q_OS_WIN
// The length of the UTF-8 character that starts at `at`, or 0 when the bytes there are not one
// (a stray continuation byte, a cut or overlong sequence, a surrogate, a code point past U+10FFFF).
int characterLength(QByteArrayView bytes, qsizetype at)
{
    const auto byte = [&](qsizetype i) { return static_cast<unsigned char>(bytes[at + i]); };
    const unsigned char lead = byte(0);
    int length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Lead bytes 0x80 to 0xC1 and 0xF5 and above never start a valid character. The narrowed
    // second-byte bounds reject overlong forms after E0 and F0, surrogates after ED, and code
    // points past U+10FFFF after F4.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    // The length is checked first, so byte() never reads past the end of a cut sequence.
    if (at + length > bytes.size() || byte(1) < low || byte(1) > high)
        return 0;
    for (int i = 2; i < length; ++i)
        if (byte(i) < 0x80 || byte(i) > 0xBF)
            return 0;
    return length;
}
#endif
} // namespace

#ifndef Q_OS_WIN
QString pathFromNative(QByteArrayView bytes)
{
    QString path;
    path.reserve(bytes.size());
    qsizetype text = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (static_cast<unsigned char>(bytes[i]) < 0x80) {
            ++i;
            continue;
        }
        if (const int length = characterLength(bytes, i)) {
            i += length;
            continue;
        }
        // The bytes since the last raw byte are valid UTF-8 and convert as text. For example,
        // bytes 61 FF 62 give "a", then U+DCFF, then "b".
        path += QString::fromUtf8(bytes.sliced(text, i - text));
        path += QChar(char16_t(kRawByteBase + static_cast<unsigned char>(bytes[i])));
        text = ++i;
    }
    if (text == 0)
        return QString::fromUtf8(bytes);
    path += QString::fromUtf8(bytes.sliced(text));
    return path;
}

QByteArray nativePath(const QString& path)
{
    if (!holdsRawBytes(path))
        return QFile::encodeName(path);
    QByteArray bytes;
    bytes.reserve(path.size() * 3);
    qsizetype text = 0;
    for (qsizetype i = 0; i < path.size(); ++i) {
        if (!isRawByte(path, i))
            continue;
        bytes += QFile::encodeName(path.mid(text, i - text));
        // Subtracting the base restores the original byte value, undoing the mapping in
        // pathFromNative.
        bytes += char(path.at(i).unicode() - kRawByteBase);
        text = i + 1;
    }
    bytes += QFile::encodeName(path.mid(text));
    return bytes;
}

std::FILE* openFileStream(const QString& path, const char* mode)
{
    return std::fopen(nativePath(path).constData(), mode);
}

std::filesystem::path fileSystemPath(const QString& path)
{
    return nativePath(path).toStdString();
}

bool holdsRawBytes(const QString& path)
{
    for (qsizetype i = 0; i < path.size(); ++i)
        if (isRawByte(path, i))
            return true;
    return false;
}

#endif

namespace
{
bool isInertInName(char16_t c)
{
    return c >= 0x20 && c != 0x7F && c != u'\\' && !(c >= 0x80 && c <= 0x9F) && c != 0x2028
        && c != 0x2029 && !(c >= 0x202A && c <= 0x202E) && !(c >= 0x2066 && c <= 0x2069);
}
} // namespace

QString shownPath(const QString& path)
{
    const auto plain
        = [&](qsizetype i) { return isInertInName(path.at(i).unicode()) && !isRawByte(path, i); };
    // The leading run of plain characters is copied whole, and a path that is plain throughout is
    // returned unchanged.
    qsizetype first = 0;
    while (first < path.size() && plain(first))
        ++first;
    if (first == path.size())
        return path;
    static const char kDigits[] = "0123456789ABCDEF";
    QString shown = path.left(first);
    shown.reserve(path.size() + 16);
    for (qsizetype i = first; i < path.size(); ++i) {
        const char16_t c = path.at(i).unicode();
        if (plain(i)) {
            shown += path.at(i);
        } else if (c == u'\\') {
            // The backslash is doubled so that an escape in the output cannot be mistaken for a
            // name that holds those characters literally.
            shown += QLatin1String("\\\\");
        } else if (c < 0x80 || isRawByte(path, i)) {
            // Control characters and raw bytes share the \xNN form, and a raw byte shows its
            // original value, so U+DCFF is shown as \xFF.
            const int byte = c < 0x80 ? c : c - kRawByteBase;
            shown += QLatin1String("\\x");
            shown += QLatin1Char(kDigits[byte >> 4]);
            shown += QLatin1Char(kDigits[byte & 0xf]);
        } else {
            shown += QLatin1String("\\u");
            for (int shift = 12; shift >= 0; shift -= 4)
                shown += QLatin1Char(kDigits[(c >> shift) & 0xf]);
        }
    }
    return shown;
}

PathKind kindOfPath(const QString& path)
{
#ifdef Q_OS_UNIX
    // stat follows links, so a link to a regular file reports File and a dangling link reports
    // Missing.
    struct stat status;
    if (::stat(nativePath(path).constData(), &status) != 0)
        return PathKind::Missing;
    if (S_ISREG(status.st_mode))
        return PathKind::File;
    return S_ISDIR(status.st_mode) ? PathKind::Folder : PathKind::Other;
#else
    const QFileInfo info(path);
    if (!info.exists())
        return PathKind::Missing;
    if (info.isFile())
        return PathKind::File;
    return info.isDir() ? PathKind::Folder : PathKind::Other;
#endif
}
