#pragma once

#include <qpdf/QPDFObjectHandle.hh>

class SingleObjects;

#include <string_view>

class QPDF;

// The document information dictionary, found as other readers find it: a reference whose
// generation number is wrong still names its object by number, and when the newest trailer has
// no usable /Info the earlier trailers of the /Prev chain are asked in turn. The bytes are the
// file from its header on, where the trailers' offsets count from. Gives null when there is none.
// The dictionary is read through `objects`.
QPDFObjectHandle findDocumentInfo(QPDF& pdf, SingleObjects& objects, std::string_view bytes);
