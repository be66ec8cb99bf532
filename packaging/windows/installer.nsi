; SPDX-License-Identifier: MIT
; The Windows installer of Quorvel (NSIS 3):
;
;   makensis -DVERSION=0.1.0 -DSTAGE=FOLDER -DOUT=SETUP.exe installer.nsi
;
; FOLDER holds quorvel-labels.exe, quorvel-dots.exe, quorvellabels.scr,
; quorveldots.scr, README.txt and LICENSE.txt (scripts/package windows makes
; it). The installer puts the programs, the README and the licence in
; Program Files\Quorvel, a Start-menu entry for each program for all users,
; the screen savers in the system folder (where the screen saver settings
; list them), and its uninstaller, registered in Installed apps (Add/Remove
; Programs), which removes all of that again. Silent with /S.
Unicode true
; A 64-bit installer for the 64-bit programs: it needs no 32-bit Windows
; layer, and the system folder it writes is the 64-bit one.
Target amd64-unicode

!ifndef VERSION
  !error "VERSION is not defined"
!endif
!ifndef STAGE
  !error "STAGE is not defined"
!endif
!ifndef OUT
  !define OUT "quorvel-${VERSION}-setup.exe"
!endif
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Quorvel"

Name "Quorvel"
OutFile "${OUT}"
InstallDir "$PROGRAMFILES64\Quorvel"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ManifestDPIAware true
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Quorvel"
VIAddVersionKey "FileDescription" "Quorvel installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "MIT License"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Quorvel"
  SetRegView 64
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${STAGE}\quorvel-labels.exe"
  File "${STAGE}\quorvel-dots.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  SetOutPath "$SYSDIR"
  File "${STAGE}\quorvellabels.scr"
  File "${STAGE}\quorveldots.scr"
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\Quorvel Labels.lnk" "$INSTDIR\quorvel-labels.exe"
  CreateShortcut "$SMPROGRAMS\Quorvel Dots.lnk" "$INSTDIR\quorvel-dots.exe"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Quorvel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Quorvel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\quorvel-dots.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetRegView 64
  SetShellVarContext all
  Delete "$INSTDIR\quorvel-labels.exe"
  Delete "$INSTDIR\quorvel-dots.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\uninstall.exe"
  ; Only if empty: whatever else the user put there stays.
  RMDir "$INSTDIR"
  Delete "$SYSDIR\quorvellabels.scr"
  Delete "$SYSDIR\quorveldots.scr"
  Delete "$SMPROGRAMS\Quorvel Labels.lnk"
  Delete "$SMPROGRAMS\Quorvel Dots.lnk"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
