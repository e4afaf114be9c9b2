; The per-user installer for Windows: makensis -INPUTCHARSET UTF8 with
;   -DVERSION=0.2.3.0 -DSOURCE=<folder with kestrine.exe, README.txt, LICENSES, kestrine.CHM>
;   -DOUTFILE=<setup.exe> -DWINDOW_CLASS=<the Qt main window's class, e.g. Qt642QWindowIcon>
; cmake/PackageWindows.cmake passes them (target kestrine_installer).
;
; Silent use: setup.exe /S [/LOGIN=0|1] [/START]
;   /LOGIN  start at login off or on; without it a fresh install turns it on and an upgrade
;           keeps what the user had
;   /START  start Kestrine when done; a copy that was running before is started again anyway
; uninstall.exe /S uninstalls silently. The user's settings (Kestrine.ini) are never touched.
; 64-bit like the program: Windows 64-bit is required anyway, and a Wine without its 32-bit
; part runs it.
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma
RequestExecutionLevel user

!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include WinMessages.nsh

!define PRODUCT "Kestrine"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kestrine"
; The value the settings dialog's start-at-login box writes as well.
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define RUN_VALUE "Kestrine"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Kestrine"
; An upgrade goes where the last install went.
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "${PRODUCT} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Var WasRunning
Var StartRequested

!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_WELCOMEPAGE_TEXT "Kestrine ${VERSION} を、このユーザーのプログラム フォルダーにインストールします。管理者の権限は必要ありません。$\r$\n$\r$\n実行中の Kestrine は、設定を保存してから自動的に終了します。ブックマークと設定 (Kestrine.ini) はそのまま引き継がれます。$\r$\n$\r$\n「次へ」をクリックして続行してください。"
!define MUI_COMPONENTSPAGE_TEXT_TOP "インストールの設定を選んでください。「インストール」をクリックするとインストールを開始します。"
!define MUI_FINISHPAGE_RUN "$INSTDIR\kestrine.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Kestrine を今すぐ起動する"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "CompanyName" "Quorvane"
VIAddVersionKey /LANG=${LANG_JAPANESE} "LegalCopyright" "Quorvane"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileDescription" "Kestrine セットアップ"
VIAddVersionKey /LANG=${LANG_JAPANESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_JAPANESE} "ProductVersion" "${VERSION}"

; Closes a running Kestrine as its close button does, so that it saves its settings first:
; WM_CLOSE to its main window (found even while hidden in the tray), then waits until the
; window is gone. Sets $WasRunning. Gives up after about 10 seconds and asks the user.
!macro CLOSE_RUNNING un
Function ${un}CloseRunning
  StrCpy $WasRunning 0
retry:
  StrCpy $1 0
wait:
  FindWindow $0 "${WINDOW_CLASS}" "${PRODUCT}"
  ${If} $0 == 0
    ; The window is gone once the file is saved; the process then ends at once.
    ${If} $WasRunning == 1
      Sleep 500
    ${EndIf}
    Return
  ${EndIf}
  StrCpy $WasRunning 1
  ${If} $1 == 0
  ${OrIf} $1 == 25
    SendMessage $0 ${WM_CLOSE} 0 0 /TIMEOUT=5000
  ${EndIf}
  Sleep 200
  IntOp $1 $1 + 1
  IntCmp $1 50 0 wait 0
  MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION \
    "Kestrine を終了できませんでした。$\r$\n開いているダイアログを閉じて Kestrine を終了してから、[再試行] を押してください。" \
    /SD IDCANCEL IDRETRY retry
  Abort "Kestrine が実行中のため、中止しました。"
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING ""
!insertmacro CLOSE_RUNNING "un."

Section "Kestrine 本体" SecProgram
  SectionIn RO
  Call CloseRunning
  SetOutPath "$INSTDIR"
  File "${SOURCE}\kestrine.exe"
  File "${SOURCE}\README.txt"
  !if /FileExists "${SOURCE}\kestrine.CHM"
    File "${SOURCE}\kestrine.CHM"
  !endif
  SetOutPath "$INSTDIR\LICENSES"
  File "${SOURCE}\LICENSES\*.txt"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  CreateShortcut "$SMPROGRAMS\Kestrine.lnk" "$INSTDIR\kestrine.exe" "" "$INSTDIR\kestrine.exe" 0 \
    SW_SHOWNORMAL "" "Excel で開いているシートやブックマークしたセルへすばやく移動します"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "Quorvane"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\kestrine.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "ログイン時に Kestrine を起動する" SecLogin
  WriteRegStr HKCU "${RUN_KEY}" "${RUN_VALUE}" '"$INSTDIR\kestrine.exe"'
SectionEnd

Section "-after"
  ; Unticked: the value goes, but only when it is ours.
  ${IfNot} ${SectionIsSelected} ${SecLogin}
    ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_VALUE}"
    ${If} $0 == '"$INSTDIR\kestrine.exe"'
      DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
    ${EndIf}
  ${EndIf}
  ; With pages the finish page's box starts it; silently, on request or if it was running.
  ${If} ${Silent}
    ${If} $StartRequested == 1
    ${OrIf} $WasRunning == 1
      Exec '"$INSTDIR\kestrine.exe"'
    ${EndIf}
  ${EndIf}
SectionEnd

Function .onInit
  StrCpy $StartRequested 0
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/START" $R1
  ${IfNot} ${Errors}
    StrCpy $StartRequested 1
  ${EndIf}
  ; An upgrade keeps what the user chose: no value means it was turned off.
  ReadRegStr $R1 HKCU "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R1 != ""
    ClearErrors
    ReadRegStr $R2 HKCU "${RUN_KEY}" "${RUN_VALUE}"
    ${If} ${Errors}
      !insertmacro UnselectSection ${SecLogin}
    ${EndIf}
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/LOGIN=" $R1
  ${IfNot} ${Errors}
    ${If} $R1 == 0
      !insertmacro UnselectSection ${SecLogin}
    ${Else}
      !insertmacro SelectSection ${SecLogin}
    ${EndIf}
  ${EndIf}
FunctionEnd

Section "Uninstall"
  Call un.CloseRunning
  Delete "$SMPROGRAMS\Kestrine.lnk"
  ReadRegStr $0 HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${If} $0 == '"$INSTDIR\kestrine.exe"'
    DeleteRegValue HKCU "${RUN_KEY}" "${RUN_VALUE}"
  ${EndIf}
  ; The program ended a moment ago, and a virus scanner or the shell's icon reader may still
  ; hold the file for a moment: try again for a few seconds.
  StrCpy $1 0
  ${Do}
    ClearErrors
    Delete "$INSTDIR\kestrine.exe"
    ${IfNot} ${Errors}
    ${OrIf} $1 >= 20
      ${Break}
    ${EndIf}
    Sleep 250
    IntOp $1 $1 + 1
  ${Loop}
  Delete "$INSTDIR\kestrine.CHM"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSES\*.txt"
  RMDir "$INSTDIR\LICENSES"
  Delete "$INSTDIR\uninstall.exe"
  ; Only if empty: files the user put there stay.
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
