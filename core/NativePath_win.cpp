#include "core/NativePath.h"

// On Windows a file name is UTF-16, which QString holds as it is, a lone surrogate included: no
// name holds bytes that are not text. Where a name travels as bytes (a request to the details
// helper, a key, a list), it is UTF-8, with a lone surrogate written as UTF-8 writes any other
// code point below U+10000, so that every name converts back exactly.

namespace
{
void appendCodePoint(QByteArray& bytes, char32_t c)
{
    if (c < 0x80) {
        bytes += char(c);
    } else if (c < 0x800) {
        bytes += char(0xC0 | (c >> 6));
        bytes += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        bytes += char(0xE0 | (c >> 12));
        bytes += char(0x80 | ((c >> 6) & 0x3F));
        bytes += char(0x80 | (c & 0x3F));
    } else {
        bytes += char(0xF0 | (c >> 18));
        bytes += char(0x80 | ((c >> 12) & 0x3F));
        bytes += char(0x80 | ((c >> 6) & 0x3F));
        bytes += char(0x80 | (c & 0x3F));
    }
}

// A lone surrogate's three bytes (ED A0..BF 80..BF), which UTF-8 decoders refuse.
bool isSurrogateAt(QByteArrayView bytes, qsizetype i)
{
    const auto byte = [&](qsizetype at) { return static_cast<unsigned char>(bytes[at]); };
    return i + 2 < bytes.size() && byte(i) == 0xED && byte(i + 1) >= 0xA0 && byte(i + 1) <= 0xBF
        && byte(i + 2) >= 0x80 && byte(i + 2) <= 0xBF;
}
} // namespace

QString pathFromNative(QByteArrayView bytes)
{
    QString path;
    qsizetype text = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (!isSurrogateAt(bytes, i))
            continue;
        path += QString::fromUtf8(bytes.sliced(text, i - text));
        const auto byte = [&](qsizetype at) { return static_cast<unsigned char>(bytes[at]); };
        path += QChar(char16_t(0xD000 | ((byte(i + 1) & 0x3F) << 6) | (byte(i + 2) & 0x3F)));
        i += 2;
        text = i + 1;
    }
    if (text == 0)
        return QString::fromUtf8(bytes);
    path += QString::fromUtf8(bytes.sliced(text));
    return path;
}

QByteArray nativePath(const QString& path)
{
    QByteArray bytes;
    bytes.reserve(path.size() * 3);
    for (qsizetype i = 0; i < path.size(); ++i) {
        const QChar c = path.at(i);
        if (c.isHighSurrogate() && i + 1 < path.size() && path.at(i + 1).isLowSurrogate()) {
            appendCodePoint(bytes, QChar::surrogateToUcs4(c, path.at(i + 1)));
            ++i;
        } else {
            appendCodePoint(bytes, c.unicode());
        }
    }
    return bytes;
}

bool holdsRawBytes(const QString&)
{
    return false;
}

std::FILE* openFileStream(const QString& path, const char* mode)
{
    return ::_wfopen(reinterpret_cast<const wchar_t*>(path.utf16()),
        reinterpret_cast<const wchar_t*>(QString::fromLatin1(mode).utf16()));
}

std::filesystem::path fileSystemPath(const QString& path)
{
    return path.toStdWString();
}
