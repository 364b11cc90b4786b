; The Windows installer: the program folder that dist/windows/package.sh gathered, a Start menu
; entry, an entry in Apps and Features, and an uninstaller that removes exactly what it
; installed. The user's settings in the registry stay.
; makensis -DVERSION=1.0.0 -DFILES=files.nsh -DOUTFILE=setup.exe -DPROGRAM=folioscope.exe
;          -DSIZE_KB=... folioscope.nsi
; A 64-bit installer, like the program: it runs where the program runs, and writes the
; 64-bit registry view and Program Files.
Target amd64-unicode
SetCompressor /SOLID lzma
!include "MUI2.nsh"
!include "${FILES}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Folioscope"

Name "Folioscope"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Folioscope"
RequestExecutionLevel admin
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Folioscope"
VIAddVersionKey "CompanyName" "Quorvane"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Folioscope installer"
VIAddVersionKey "LegalCopyright" "Quorvane"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\${PROGRAM}"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Folioscope"
  SetShellVarContext all
  !insertmacro FolioscopeInstallFiles
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  CreateShortCut "$SMPROGRAMS\Folioscope.lnk" "$INSTDIR\${PROGRAM}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Folioscope"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Quorvane"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\${PROGRAM}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  !insertmacro FolioscopeRemoveFiles
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Folioscope.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
