#include "detailshelper/DetailsServer.h"

#include "core/Failure.h"
#include "core/NativePath.h"
#include "dumptool/DocumentFile.h"
#include "dumptool/DocumentSummary.h"
#include "dumptool/DumpError.h"
#include "extract/DetailsProtocol.h"
#include "extract/PdfDocumentInfo.h"
#include "extract/PropertyCatalogue.h"
#include "extract/ToolProcess.h"

#include <QByteArray>
#include <QFile>

#include <qpdf/QPDF.hh>

#include <exception>
#include <new>
#include <string>

#include <sys/resource.h>

namespace
{
// Longer lines are no request: a path is at most some kilobytes, three times that encoded.
constexpr size_t kMaxLine = 1 << 20;

// One line of `in` without its end; false at the end of the input.
bool readLine(std::FILE* in, QByteArray& line, bool& tooLong)
{
    line.clear();
    tooLong = false;
    int c = 0;
    while ((c = std::getc(in)) != EOF && c != '\n') {
        if (size_t(line.size()) < kMaxLine)
            line.append(char(c));
        else
            tooLong = true;
    }
    return c != EOF || !line.isEmpty();
}

// Set when an allocation is refused during a request, whoever catches the refusal: a reader that
// recovers from it (a parser that then finds no document) still read the file under its memory
// limit, not as it is.
bool g_refused = false;

void refuseAllocation()
{
    g_refused = true;
    throw std::bad_alloc();
}

std::uint64_t dataLimit()
{
    rlimit limit {};
    if (::getrlimit(RLIMIT_DATA, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return 0;
    return std::uint64_t(limit.rlim_cur);
}

// A value is cut at its bound, and the answer names the fields cut. The dump has its own bound.
void cutValues(QHash<QString, QString>& values)
{
    QStringList cut;
    for (auto value = values.begin(); value != values.end(); ++value)
        if (value.key() != DetailsProtocol::Dump && DetailsProtocol::cutValue(*value))
            cut.append(value.key());
    if (!cut.isEmpty()) {
        cut.sort();
        values.insert(DetailsProtocol::Cut, cut.join(QLatin1Char(',')));
    }
}

// What the dump program would write for the file: its dump, or its exit code and message. The
// document stays open for the rest of the request, when it could be opened.
std::optional<OpenDocument> readDump(
    const QString& path, const QString& password, QHash<QString, QString>& values)
{
    using namespace DetailsProtocol;
    const std::string input = nativePath(path).toStdString();
    std::optional<OpenDocument> document;
    std::string message;
    int code = DumpFailed;
    try {
        document = openForSummary(input,
            password.isEmpty() ? std::nullopt : std::optional(password.toUtf8().toStdString()));
        const std::string dump = formatDump(summarizeDocument(input, *document));
        if (dump.size() <= size_t(kMaxDumpBytes)) {
            values.insert(Dump, QString::fromLatin1(dump.data(), qsizetype(dump.size())));
            return document;
        }
        message = "pdftk: " + input + ": the dump is over " + std::to_string(kMaxDumpBytes >> 20)
            + " MiB";
    } catch (const DumpError& error) {
        message = std::string("pdftk: ") + error.what();
        code = error.code();
    } catch (const std::bad_alloc&) {
        message = "pdftk: " + input + ": cannot read the document: out of memory";
    } catch (const std::exception& error) {
        message = std::string("pdftk: ") + error.what();
    }
    values.insert(DumpExit, QString::number(code));
    values.insert(DumpMessage, QString::fromUtf8(message.data(), qsizetype(message.size())));
    return document;
}

} // namespace

int serveDetails(std::FILE* in, std::FILE* out, const FieldReader& read)
{
    QByteArray line;
    bool tooLong = false;
    std::set_new_handler(refuseAllocation);
    while (readLine(in, line, tooLong)) {
        DetailsProtocol::Answer answer;
        const std::optional<DetailsProtocol::Request> request
            = tooLong ? std::nullopt : DetailsProtocol::parseRequest(line);
        if (!request) {
            answer.message = QStringLiteral("not a request");
        } else {
            answer.id = request->id;
            g_refused = false;
            try {
                answer.values = read(request->path, request->fields, request->password);
                answer.ok = true;
            } catch (const std::exception& e) {
                answer.message = QString::fromUtf8(e.what());
            }
            if (g_refused) {
                answer.ok = false;
                answer.outOfMemory = true;
                answer.values.clear();
                answer.message = outOfMemoryReason(dataLimit());
            }
            cutValues(answer.values);
        }
        const QByteArray text = DetailsProtocol::answerLine(answer);
        if (std::fwrite(text.constData(), 1, size_t(text.size()), out) != size_t(text.size())
            || std::fflush(out) != 0)
            return 1;
    }
    return 0;
}

QHash<QString, QString> readDocumentFields(
    const QString& path, const QStringList& fields, const QString& password)
{
    using namespace DetailsProtocol;
    QHash<QString, QString> values;
    // With the dump asked for too, the document is opened once for both.
    std::optional<OpenDocument> document;
    if (fields.contains(Dump))
        document = readDump(path, password, values);
    const QStringList asked = documentFields(fields);
    if (asked.isEmpty())
        return values;
    DocumentInfo details;
    if (document) {
        details = readDocumentInfo(*document, asked);
    } else if (fields.contains(Dump)) {
        // A document the dump could not open may still tell what its trailer holds.
        try {
            if (std::optional<OpenDocument> locked = openLocked(nativePath(path).toStdString()))
                details = readDocumentInfo(*locked, asked);
        } catch (const std::bad_alloc&) {
            throw;
        } catch (const std::exception&) { }
    } else {
        try {
            details = readDocumentInfo(path, asked, password);
        } catch (const Failure&) {
            // No regular file, or replaced or removed meanwhile: no document details, as for
            // any file that cannot be read as a PDF.
            return values;
        }
    }
    for (auto value = details.cbegin(); value != details.cend(); ++value)
        values.insert(value.key(), value.value());
    return values;
}
