#pragma once

// Small PDF files for tests, made with qpdf.

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFWriter.hh>

#include <QFile>
#include <QString>

#include <map>
#include <string>

// Writes an empty PDF whose document information holds the given entries ("/Title" -> text).
inline void writeTestPdf(const QString& path, const std::map<std::string, std::string>& info = {},
    const char* userPassword = nullptr)
{
    QPDF pdf;
    pdf.emptyPDF();
    QPDFObjectHandle dictionary = QPDFObjectHandle::newDictionary();
    for (const auto& [key, value] : info)
        dictionary.replaceKey(key, QPDFObjectHandle::newUnicodeString(value));
    pdf.getTrailer().replaceKey("/Info", pdf.makeIndirectObject(dictionary));
    // The writer keeps the file name until it writes.
    const QByteArray fileName = QFile::encodeName(path);
    QPDFWriter writer(pdf, fileName.constData());
    if (!userPassword)
        writer.setStaticID(true);
    else
        writer.setR6EncryptionParameters(
            userPassword, "owner", true, true, true, true, true, true, qpdf_r3p_full, true);
    writer.write();
}

inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}
