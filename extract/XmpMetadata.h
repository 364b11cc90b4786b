#pragma once

#include <QByteArray>
#include <QString>

// The document details an XMP metadata packet gives, empty where it gives none.
struct XmpDetails
{
    QString title; // dc:title: the x-default alternative, else the first
    QString author; // dc:creator: the sequence joined with "; "
    QString subject; // dc:description: the x-default alternative, else the first
    QString keywords; // pdf:Keywords
    QString createDate = {}; // xmp:CreateDate, as written
    QString modifyDate = {}; // xmp:ModifyDate, as written
    QString pdfaPart = {}; // pdfaid:part
    QString pdfaConformance = {}; // pdfaid:conformance
    QString pdfuaPart = {}; // pdfuaid:part
    QString pdfxVersion = {}; // pdfxid:GTS_PDFXVersion, else pdfx:GTS_PDFXVersion
    QString language = {}; // dc:language: the first item of its bag
    // False for a packet refused or not well-formed (see parseXmp), which gives no details.
    bool readable = true;

    bool operator==(const XmpDetails& other) const
    {
        return title == other.title && author == other.author && subject == other.subject
            && keywords == other.keywords && createDate == other.createDate
            && modifyDate == other.modifyDate && pdfaPart == other.pdfaPart
            && pdfaConformance == other.pdfaConformance && pdfuaPart == other.pdfuaPart
            && pdfxVersion == other.pdfxVersion && language == other.language
            && readable == other.readable;
    }
};

// The largest packet read. Real packets are some kilobytes, a few hundred with a thumbnail,
// well under 1 MiB.
constexpr size_t kMaxXmpPacket = 4 << 20;

// Reads the details from the XML of a packet (with or without its xpacket wrapper). The packet
// ends with its outermost element, so padding or junk after it is ignored; a packet that is not
// well-formed before that end gives no details at all, and is not `readable` (an empty one is).
// So is a packet that would cost work out of proportion to its size: one larger than
// kMaxXmpPacket, with a document type declaration, elements nested more than 64 deep, more than
// 512 attributes on one element or more than 256 namespace declarations in scope. Takes time
// about linear in the packet's size, and stack space independent of it.
XmpDetails parseXmp(const QByteArray& packet);
