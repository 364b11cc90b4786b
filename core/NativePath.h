#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdio>
#include <filesystem>

// File names as the file system holds them. On Unix a name is a string of bytes; nearly every one
// is UTF-8 and reads as text, but one that is not (an archive unpacked from an older system) must
// still reach open() as the very same bytes. Such a path is carried as text in which each byte that
// is not part of a UTF-8 character stands as one of U+DC80..U+DCFF, unpaired surrogates that no
// text holds, so the path converts back exactly. Qt's own conversions would put U+FFFD or "?" in
// their place: every path the program reads goes through these instead.

// The path for the bytes the system gave (an argument, a list, a directory entry).
QString pathFromNative(QByteArrayView bytes);

// The bytes to hand the system for the path.
QByteArray nativePath(const QString& path);

// The file opened as a C stream (fopen's modes), by its bytes; by its UTF-16 name on Windows.
std::FILE* openFileStream(const QString& path, const char* mode);

// The path for std::filesystem: its bytes; its UTF-16 name on Windows.
std::filesystem::path fileSystemPath(const QString& path);

// Whether the path holds bytes that are not text.
bool holdsRawBytes(const QString& path);

// The path as text to show, unambiguous and inert: a backslash as \\, a byte that is not text
// and a control character (U+0000 to U+001F, U+007F) as \xNN, the characters that would act on a
// terminal or on the direction of the text around them (U+0080 to U+009F, U+2028, U+2029,
// U+202A to U+202E, U+2066 to U+2069) as \uNNNN, the rest as it is; as bash's $'...' reads them.
// Two names that differ are never shown alike.
QString shownPath(const QString& path);

// What a path names once links are followed.
enum class PathKind
{
    Missing, // nothing, or nothing the system lets us see
    File, // a regular file
    Folder,
    Other, // a device, a pipe, a socket
};
PathKind kindOfPath(const QString& path);
