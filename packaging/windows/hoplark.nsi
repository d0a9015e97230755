; hoplark.nsi: the game's Windows installer (NSIS, 64-bit). Built by the build's
; windows_packages target:
;   makensis -DVERSION=0.85 -DSTAGE=folder -DOUTFILE=setup.exe hoplark.nsi
; STAGE holds hoplark.exe, patches.dat, LICENSE.txt, COPYING.txt and README.txt.
;
; The licence page shows COPYING.txt, every licence of what is installed in full (the
; game's MIT, the instruments' GPL with the freepats exception, the fonts' OFL), since the
; installer puts all of them on the machine. None of them asks the player to accept
; anything to play (the GPL says so itself), so the page has Next, not "I Agree".
;
; The player chooses to install for everyone (Program Files, needs an administrator) or
; only for themselves (their own programs folder, no administrator). Silent installs take
; /AllUsers or /CurrentUser; the uninstaller is silent with /S.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!define APP "Hoplark"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Hoplark"

!define MULTIUSER_EXECUTIONLEVEL Highest
!define MULTIUSER_MUI
!define MULTIUSER_INSTALLMODE_COMMANDLINE
!define MULTIUSER_USE_PROGRAMFILES64
!define MULTIUSER_INSTALLMODE_INSTDIR "${APP}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_INSTDIR_REGISTRY_VALUENAME "InstallLocation"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_KEY "${UNINSTALL_KEY}"
!define MULTIUSER_INSTALLMODE_DEFAULT_REGISTRY_VALUENAME "InstallMode"
!include MultiUser.nsh
!include MUI2.nsh
!include x64.nsh

Name "${APP}"
OutFile "${OUTFILE}"
BrandingText "${APP} ${VERSION}"
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey /LANG=1033 "ProductName" "${APP}"
VIAddVersionKey /LANG=1033 "FileDescription" "${APP} installer"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright 2026 Brennix, MIT License; every licence: COPYING.txt"

!define MUI_ICON "${STAGE}/../../generated/hoplark.ico"
!define MUI_UNICON "${STAGE}/../../generated/hoplark.ico"
!define MUI_FINISHPAGE_RUN "$INSTDIR\hoplark.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Play ${APP} now"

!define MUI_LICENSEPAGE_TEXT_TOP "The licences of Hoplark and of what comes with it, in full."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "None of these licences asks you to accept anything to play; they are installed beside the game as COPYING.txt. Click Next to continue."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/COPYING.txt"
!insertmacro MULTIUSER_PAGE_INSTALLMODE
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_OK|MB_ICONSTOP "${APP} needs 64-bit Windows."
    Abort
  ${EndIf}
  SetRegView 64
  !insertmacro MULTIUSER_INIT
FunctionEnd

Function un.onInit
  SetRegView 64
  !insertmacro MULTIUSER_UNINIT
FunctionEnd

Section "Hoplark"
  SetOutPath "$INSTDIR"
  File "${STAGE}/hoplark.exe"
  File "${STAGE}/patches.dat"
  File "${STAGE}/LICENSE.txt"
  File "${STAGE}/COPYING.txt"
  File "${STAGE}/README.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortCut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\hoplark.exe" "" "$INSTDIR\hoplark.exe" 0

  ; Windows' list of installed programs (SHCTX: the machine's or the player's, as chosen).
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${APP}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\hoplark.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "The Hoplark developers"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallMode" "$MultiUser.InstallMode"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /$MultiUser.InstallMode /S'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" 4096
SectionEnd

Section "Uninstall"
  Delete "$SMPROGRAMS\${APP}.lnk"
  Delete "$INSTDIR\hoplark.exe"
  Delete "$INSTDIR\patches.dat"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\COPYING.txt"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
