#include "detailshelper/DetailsServer.h"

#include "core/Failure.h"
#include "extract/DetailsProtocol.h"
#include "extract/PdfDocumentInfo.h"

#include <QByteArray>

#include <exception>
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

bool hasAny(const QStringList& fields, std::initializer_list<QString> names)
{
    for (const QString& name : names)
        if (fields.contains(name))
            return true;
    return false;
}
} // namespace

int serveDetails(std::FILE* in, std::FILE* out, const FieldReader& read)
{
    QByteArray line;
    bool tooLong = false;
    while (readLine(in, line, tooLong)) {
        DetailsProtocol::Answer answer;
        const std::optional<DetailsProtocol::Request> request
            = tooLong ? std::nullopt : DetailsProtocol::parseRequest(line);
        if (!request) {
            answer.message = QStringLiteral("not a request");
        } else {
            answer.id = request->id;
            try {
                answer.values = read(request->path, request->fields);
                answer.ok = true;
            } catch (const std::exception& e) {
                answer.message = QString::fromUtf8(e.what());
            }
        }
        const QByteArray text = DetailsProtocol::answerLine(answer);
        if (std::fwrite(text.constData(), 1, size_t(text.size()), out) != size_t(text.size())
            || std::fflush(out) != 0)
            return 1;
    }
    return 0;
}

QHash<QString, QString> readDocumentFields(const QString& path, const QStringList& fields)
{
    using namespace DetailsProtocol;
    QHash<QString, QString> values;
    if (!hasAny(fields, { Title, Author, Subject, Keywords }))
        return values;
    DocumentInfo document;
    try {
        document = readDocumentInfo(path);
    } catch (const Failure&) {
        // No regular file, or replaced or removed meanwhile: no document details, as for any
        // file that cannot be read as a PDF.
        return values;
    }
    const std::pair<QString, QString> read[]
        = { { Title, document.title }, { Author, document.author }, { Subject, document.subject },
              { Keywords, document.keywords } };
    for (const auto& [name, value] : read)
        if (fields.contains(name) && !value.isEmpty())
            values.insert(name, value);
    return values;
}
