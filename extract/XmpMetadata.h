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

    bool operator==(const XmpDetails& other) const
    {
        return title == other.title && author == other.author && subject == other.subject
            && keywords == other.keywords;
    }
};

// Reads the details from the XML of a packet (with or without its xpacket wrapper). The packet
// ends with its outermost element, so padding or junk after it is ignored; a packet that is not
// well-formed before that end gives no details at all.
XmpDetails parseXmp(const QByteArray& packet);
