#!/usr/bin/env bash
# Gathers a Windows build into one folder that runs as shipped, then makes the NSIS installer
# and a zip of the same folder.
# Usage: dist/windows/package.sh BIN_DIR OUT_DIR VERSION [PROGRAM]
#   BIN_DIR  the build's runtime folder: the executables, Samples/, Splash/ and the cursor
#   OUT_DIR  receives Folioscope/ (the folder), Folioscope-VERSION-setup.exe and
#            Folioscope-VERSION-windows-x64.zip
#   PROGRAM  the executable the Start menu entry starts (folioscope.exe)
# The DLLs come from the cache's prefix (Qt, qpdf, libxlsxwriter) and the MinGW runtime
# (libstdc++, libgcc, winpthread, libssp, zlib): exactly those the executables and Qt's plugins
# import, found by reading their import tables; Windows' own DLLs are not shipped.
set -euo pipefail

bin=$(realpath "$1") out=$(realpath -m "$2") version=$3 program=${4:-folioscope.exe}
here=$(cd "$(dirname "$0")" && pwd)
cache=${FOLIOSCOPE_WINDOWS_CACHE:-$HOME/.cache/folioscope-windows}
prefix=$cache/prefix
gcc_dlls=$(dirname "$(x86_64-w64-mingw32-g++-posix -print-libgcc-file-name)")
dll_dirs=("$prefix/bin" "$gcc_dlls" /usr/x86_64-w64-mingw32/lib)
# The Windows platform, the native style, and .cur and .ico files for the hand cursor.
plugins=(platforms/qwindows.dll styles/qwindowsvistastyle.dll imageformats/qico.dll)

stage=$out/Folioscope
rm -rf "$stage"
mkdir -p "$stage"
# The programs, and folioscope.com, the console's way into folioscope.exe: cmd.exe and
# PowerShell pick it first for "folioscope --batch".
for program in "$bin"/*.exe "$bin"/*.com; do
  if [ -e "$program" ]; then cp "$program" "$stage/"; fi
done
for extra in HAND-M.CUR Samples Splash; do
  if [ -e "$bin/$extra" ]; then cp -r "$bin/$extra" "$stage/"; fi
done
for plugin in "${plugins[@]}"; do
  mkdir -p "$stage/$(dirname "$plugin")"
  cp "$prefix/plugins/$plugin" "$stage/$plugin"
done

# Follows the import tables from the executables and plugins to every DLL they need.
imports() { x86_64-w64-mingw32-objdump -p "$1" | awk '/DLL Name:/ { print $3 }'; }
find_dll() {
  local dir
  for dir in "${dll_dirs[@]}"; do
    if [ -f "$dir/$1" ]; then echo "$dir/$1"; return 0; fi
  done
  return 1
}
mapfile -t queue < <(find "$stage" -name '*.exe' -o -name '*.dll')
while [ ${#queue[@]} -gt 0 ]; do
  file=${queue[0]}
  queue=("${queue[@]:1}")
  for dll in $(imports "$file"); do
    [ -e "$stage/$dll" ] && continue
    if found=$(find_dll "$dll"); then
      cp "$found" "$stage/$dll"
      queue+=("$stage/$dll")
    fi
  done
done
x86_64-w64-mingw32-strip --strip-unneeded "$stage"/*.exe "$stage"/*.dll \
  $(find "$stage" -maxdepth 1 -name '*.com')

# The installer lists every file it installs, so that the uninstaller removes exactly those.
files=$out/files.nsh
{
  echo '!macro FolioscopeInstallFiles'
  (cd "$stage" && find . -type d | sort) | while read -r dir; do
    rel=${dir#./}
    [ "$dir" = . ] && rel=
    echo "  SetOutPath \"\$INSTDIR${rel:+\\${rel//\//\\}}\""
    find "$stage/$rel" -maxdepth 1 -type f | sort | while read -r f; do echo "  File \"$f\""; done
  done
  echo '!macroend'
  echo '!macro FolioscopeRemoveFiles'
  (cd "$stage" && find . -type f | sort) | while read -r f; do
    rel=${f#./}
    echo "  Delete \"\$INSTDIR\\${rel//\//\\}\""
  done
  (cd "$stage" && find . -mindepth 1 -type d | sort -r) | while read -r dir; do
    rel=${dir#./}
    echo "  RMDir \"\$INSTDIR\\${rel//\//\\}\""
  done
  echo '!macroend'
} >"$files"

size_kb=$(du -sk "$stage" | cut -f1)
setup=$out/Folioscope-$version-setup.exe
makensis -V2 -DVERSION="$version" -DFILES="$files" -DOUTFILE="$setup" -DPROGRAM="$program" \
  -DSIZE_KB="$size_kb" "$here/folioscope.nsi"
zip_file=$out/Folioscope-$version-windows-x64.zip
rm -f "$zip_file"
(cd "$out" && zip -qr "$(basename "$zip_file")" Folioscope)
ls -l "$setup" "$zip_file"
