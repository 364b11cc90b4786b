#pragma once

#include <qpdf/QPDFObjectHandle.hh>

#include <string>

// Reading the objects of a damaged document. qpdf throws when a dictionary or array operation
// meets a direct object of another type (a null where a damaged file lost a dictionary), which
// would fail the whole document; through these, such an object reads as null or as empty, and
// only the values read from it are lost.

// The dictionary's entry for the key; null when there is none or the object is no dictionary.
inline QPDFObjectHandle entryOf(QPDFObjectHandle dictionary, const std::string& key)
{
    return dictionary.isDictionary() ? dictionary.getKey(key) : QPDFObjectHandle::newNull();
}

// The number of items of the array; 0 when the object is no array.
inline int itemCount(QPDFObjectHandle array)
{
    return array.isArray() ? array.getArrayNItems() : 0;
}
