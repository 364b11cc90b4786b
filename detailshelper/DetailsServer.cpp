#include "detailshelper/DetailsServer.h"
#include "detailshelper/RequestLimits.h"

#include "core/Failure.h"
#include "core/NativePath.h"
#include "core/Secrets.h"
#include "dumptool/DocumentFile.h"
#include "dumptool/DocumentSummary.h"
#include "dumptool/DumpError.h"
#include "dumptool/DumpText.h"
#include "extract/DetailsProtocol.h"
#include "extract/PdfDocumentInfo.h"
#include "extract/PdfVersion.h"
#include "extract/PropertyCatalogue.h"
#include "extract/ToolProcess.h"

#include <QByteArray>
#include <QFile>

#include <qpdf/QPDF.hh>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <exception>
#include <new>
#include <string>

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

// A value is cut at its bound, and the answer names the fields cut.
void cutValues(QHash<QString, QString>& values)
{
    QStringList cut;
    for (auto value = values.begin(); value != values.end(); ++value)
        if (DetailsProtocol::cutValue(*value))
            cut.append(value.key());
    if (!cut.isEmpty()) {
        cut.sort();
        values.insert(DetailsProtocol::Cut, cut.join(QLatin1Char(',')));
    }
}

// The header's version from the file's first bytes, or why they hold none.
void putVersion(const DocumentFile& file, QHash<QString, QString>& values)
{
    using namespace DetailsProtocol;
    const std::string_view head = file.bytes().substr(0, size_t(kPdfHeaderWindow));
    try {
        values.insert(Version, pdfVersionText(QByteArray(head.data(), qsizetype(head.size()))));
    } catch (const Failure& e) {
        values.insert(VersionFailure, QString::fromUtf8(e.what()));
    }
}

// What our dump program would read of the file: the summary's values asked for, or its exit code
// and message; and the header's version when asked, from the same bytes, whether the document
// opens or not. `file` keeps the bytes, when they could be read; the document stays open for the
// rest of the request, when it could be opened.
std::optional<OpenDocument> readSummary(const QString& path, const QString& password,
    const QStringList& fields, QHash<QString, QString>& values, std::shared_ptr<DocumentFile>& file)
{
    using namespace DetailsProtocol;
    const std::string input = nativePath(path).toStdString();
    std::optional<OpenDocument> document;
    std::string message;
    int code = DumpFailed;
    try {
        file = std::make_shared<DocumentFile>(input);
        if (fields.contains(Version))
            putVersion(*file, values);
        document = openForSummary(input,
            password.isEmpty() ? std::nullopt : std::optional(password.toUtf8().toStdString()),
            file);
        const DocumentSummary summary = summarizeDocument(input, *document);
        values.insert(Summary, QString());
        for (const auto& [key, value] : summary.info) {
            const QString field = infoField(QString::fromUtf8(key.data(), qsizetype(key.size())));
            if (fields.contains(field))
                values.insert(field, QString::fromUtf8(value.data(), qsizetype(value.size())));
        }
        if (summary.pageCount && fields.contains(PageCount))
            values.insert(PageCount, QString::number(*summary.pageCount));
        return document;
    } catch (const DumpError& error) {
        message = std::string("pdftk: ") + error.what();
        code = error.code();
    } catch (const std::bad_alloc&) {
        message = "pdftk: " + input + ": cannot read the document: out of memory";
    } catch (const std::exception& error) {
        message = std::string("pdftk: ") + error.what();
    }
    values.insert(DumpExit, QString::number(code));
    message = withShownName(message, input);
    values.insert(DumpMessage, QString::fromUtf8(message.data(), qsizetype(message.size())));
    return std::nullopt;
}

} // namespace

int serveDetails(std::FILE* in, std::FILE* out, const FieldReader& read)
{
    QByteArray line;
    bool tooLong = false;
    std::set_new_handler(refuseAllocation);
    RequestTimeLimit timeLimit(out);
    while (readLine(in, line, tooLong)) {
        DetailsProtocol::Answer answer;
        std::optional<DetailsProtocol::Request> request
            = tooLong ? std::nullopt : DetailsProtocol::parseRequest(line);
        if (request && !request->password.isEmpty())
            holdSecrets();
        wipeBytes(line.data(), size_t(line.size()));
        if (!request) {
            answer.message = QStringLiteral("not a request");
        } else {
            answer.id = request->id;
            g_refused = false;
            try {
                timeLimit.arm(request->id, request->timeoutMs);
                answer.values = read(request->path, request->fields, request->password);
                answer.ok = true;
            } catch (const std::exception& e) {
                answer.message = QString::fromUtf8(e.what());
            }
            timeLimit.disarm();
            wipeBytes(request->password.data(), size_t(request->password.size()) * sizeof(QChar));
            if (g_refused) {
                answer.ok = false;
                answer.outOfMemory = true;
                answer.values.clear();
                answer.message = outOfMemoryReason(helperDataLimit());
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
    // With the summary asked for too, the file is read once for all.
    std::optional<OpenDocument> document;
    std::shared_ptr<DocumentFile> file;
    if (fields.contains(Summary))
        document = readSummary(path, password, fields, values, file);
    const QStringList asked = documentFields(fields);
    if (asked.isEmpty())
        return values;
    DocumentInfo details;
    if (document) {
        details = readDocumentInfo(*document, asked);
    } else if (fields.contains(Summary)) {
        // A document the summary could not open may still tell what its trailer holds.
        try {
            if (std::optional<OpenDocument> locked
                = file ? openLocked(nativePath(path).toStdString(), file) : std::nullopt)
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
    values.insert(detailsValues(details));
    return values;
}
