// The metadata dump program run once per document by the extraction.
#include "dumptool/DumpTool.h"

#include <iostream>

int main(int argc, char** argv)
{
    return runDumpTool(std::vector<std::string>(argv + 1, argv + argc), std::cerr);
}
