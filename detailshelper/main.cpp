// folioscope-details: reads the document details of files for Folioscope in a process of its
// own, one request a line on standard input, one answer a line on standard output (see
// extract/DetailsProtocol.h). Ends at the end of its input.
#include "detailshelper/DetailsServer.h"

#include <cstdio>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#endif

int main()
{
#ifdef _WIN32
    // Lines end in LF both ways, as the program reads and writes them.
    ::_setmode(::_fileno(stdin), _O_BINARY);
    ::_setmode(::_fileno(stdout), _O_BINARY);
#endif
    return serveDetails(stdin, stdout, readDocumentFields);
}
