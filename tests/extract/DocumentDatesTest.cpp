/*
 * Checks the two date readers against one table: each case names the reader, the input text and
 * the ISO 8601 text expected, so the offset each parsed time keeps is compared as well as its
 * clock time. An invalid result stands for "no date" and is compared as an empty string.
 */
#include "extract/DocumentDates.h"

#include <gtest/gtest.h>

// Each time as ISO 8601 text, which shows its offset: none for a local time, "Z" for UTC.
TEST(DocumentDates, InfoAndXmpDatesBecomeTimesWithTheirOwnOffset)
{
    // Local copies of the two readers make the table rows short, and the failure message tells the
    // readers apart by comparing against them.
    const auto info = pdfDate;
    const auto xmp = xmpDate;
    const struct
    {
        // Both readers share this signature, so one table and one loop cover them.
        QDateTime (*read)(const QString&);
        const char* text;
        const char* iso; // empty: no date
    } cases[] = {
        { info, "D:20240315093000+01'00'", "2024-03-15T09:30:00+01:00" },
        { info, "D:20240315093000-05'30", "2024-03-15T09:30:00-05:30" },
        { info, "D:20240315093000+01", "2024-03-15T09:30:00+01:00" },
        { info, "D:20240315093000Z", "2024-03-15T09:30:00Z" },
        { info, "D:20221220004256Z'", "2022-12-20T00:42:56Z" },
        { info, "D:20240315093000Z00'00'", "2024-03-15T09:30:00Z" },
        { info, "D:20240315093000+00'00'", "2024-03-15T09:30:00Z" },
        { info, "D:20240315093000", "2024-03-15T09:30:00" },
        { info, "20240315", "2024-03-15T00:00:00" },
        { info, "D:2024", "2024-01-01T00:00:00" },
        { info, " D:202403151200 ", "2024-03-15T12:00:00" },
        // As readers take them: a one-digit offset hour, something after a whole date.
        { info, "D:20210425115750-4'00'", "2021-04-25T11:57:50-04:00" },
        { info, "D:20210425115750+01'00'\x01", "2021-04-25T11:57:50+01:00" },
        { info, "D:20210425)", "2021-04-25T00:00:00" },
        { info, "D:202104", "2021-04-01T00:00:00" },
        { info, "D:202104x", "" },
        { info, "D:20241315093000", "" },
        { info, "D:20240230", "" },
        { info, "D:20240315256000", "" },
        { info, "D:20240315093000+25'00'", "" },
        { info, "D:2024-03-15", "" },
        { info, "Friday", "" },
        { info, "", "" },
        { xmp, "2023-05-06T07:08:09-04:00", "2023-05-06T07:08:09-04:00" },
        { xmp, "2023-05-06T07:08:09.123+02:00", "2023-05-06T07:08:09+02:00" },
        { xmp, "2023-05-06T07:08Z", "2023-05-06T07:08:00Z" },
        { xmp, "2023-05-06T07:08:09", "2023-05-06T07:08:09" },
        { xmp, "2023-05-06", "2023-05-06T00:00:00" },
        { xmp, "2023-05", "2023-05-01T00:00:00" },
        { xmp, "2023", "2023-01-01T00:00:00" },
        { xmp, "2023-02-30", "" },
        { xmp, "2023-05-06T7:08", "" },
        { xmp, "2023-05-06T07:08:09+0200", "" },
        { xmp, "20230506", "" },
        { xmp, "", "" },
    };
    for (const auto& c : cases) {
        const QDateTime time = c.read(QString::fromLatin1(c.text));
        // Qt::ISODate drops milliseconds, so ".123" in the XMP case does not show. A zero offset
        // prints as "Z", as the "+00'00'" case expects. An invalid time maps to an empty QString,
        // which equals an empty expected text.
        EXPECT_EQ(time.isValid() ? time.toString(Qt::ISODate) : QString(), QLatin1String(c.iso))
            << (c.read == info ? "info " : "xmp ") << c.text;
    }
}
