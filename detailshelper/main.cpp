// folioscope-details: reads the document details of files for Folioscope in a process of its
// own, one request a line on standard input, one answer a line on standard output (see
// extract/DetailsProtocol.h). Ends at the end of its input.
#include "detailshelper/DetailsServer.h"

#include <cstdio>

int main()
{
    return serveDetails(stdin, stdout, readDocumentFields);
}
