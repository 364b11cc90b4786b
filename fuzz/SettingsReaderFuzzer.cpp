// The settings store over arbitrary bytes in its file: it reads within its limit or not at all,
// and never fails.
#include "core/SettingsStore.h"
#include "fuzz/FuzzFile.h"

#include <QString>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString file = QString::fromStdString(FuzzFile::write(data, size));
    const SettingsStore store(file);
    for (const char* key : { "Check1", "Column1", "ShowAgain", "Extension" }) {
        (void)store.readSetting(QString::fromLatin1(key), QStringLiteral("0"));
        (void)store.readNumber(QString::fromLatin1(key), 0);
    }
    return 0;
}
