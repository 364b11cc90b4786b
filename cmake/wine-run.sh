#!/bin/sh
# Runs a cross-built Windows program under Wine, finding its DLLs where they were built: the
# cache's prefix (Qt, qpdf, libxlsxwriter) and the MinGW runtime (libstdc++, libgcc, winpthread,
# libssp, zlib). Quiet, without Wine's offers to install Mono and Gecko, in a Wine prefix of the
# cache unless WINEPREFIX says otherwise. Test discovery and ctest start programs through it.
cache=${FOLIOSCOPE_WINDOWS_CACHE:-$HOME/.cache/folioscope-windows}
winpath() { printf 'Z:%s' "$1" | tr / '\\'; }
gcc_dlls=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
WINEPATH="$(winpath "$cache/prefix/bin");$(winpath "$gcc_dlls");$(winpath /usr/x86_64-w64-mingw32/lib)${WINEPATH:+;$WINEPATH}"
export WINEPATH
export WINEPREFIX=${WINEPREFIX:-$cache/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# Wine hands no QT_* variable to Windows programs (QT_QPA_PLATFORM included): a test program
# chooses its platform itself. Qt finds its plugins in the cache's prefix beside Qt6Core.dll.
exec wine "$@"
