; The per-user installer of the release: no administrator, into the user's own
; programs folder, where the program can write its settings file beside itself.
; scripts/package.sh builds it:
;   makensis -DVERSION=x.y.z -DSTAGE=<files> -DICON=<app.ico> -DLICENCE_PAGE=<text>
;     -DOUTFILE=<setup.exe>
Unicode true
!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WinMessages.nsh"
!include "Sections.nsh"

!ifndef VERSION | STAGE | ICON | LICENCE_PAGE | OUTFILE
  !error "VERSION, STAGE, ICON, LICENCE_PAGE and OUTFILE must be defined"
!endif

!define APP "Veldmuro"
!define PUBLISHER "Quenorth"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${APP}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
; What the program's window and its instance marker are called.
!define WINDOW_CLASS "TForm1"
!define WINDOW_CAPTION "Veldmuro By Quenorth"
!define INSTANCE_MUTEX "VM_ONLY_ONE_COPY"

Name "${APP}"
OutFile "${OUTFILE}"
RequestExecutionLevel user
InstallDir "$LOCALAPPDATA\Programs\${APP}"
SetCompressor /SOLID lzma
; Laid out for the screen's own DPI, sharp at 144 as at 96.
ManifestDPIAware true
BrandingText "${APP} ${VERSION}"
ShowInstDetails nevershow
ShowUninstDetails nevershow

; The path of a copy of the program running from another folder, if any, and
; what the last page says.
Var OtherCopy
Var FinishText

!define MUI_ICON "${ICON}"
; The components' description below their list, so that the list has the
; page's whole width for its captions (beside it, it scrolls sideways).
!define MUI_COMPONENTSPAGE_SMALLDESC
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN
!define MUI_FINISHPAGE_RUN_FUNCTION StartInstalled
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\ЧИТАЙМЕНЯ.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "&Открыть файл ЧИТАЙМЕНЯ"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
; A copy running from elsewhere is left alone; while it runs the installed
; one cannot start, so the page says so instead of offering to start it.
!define MUI_FINISHPAGE_TEXT "$FinishText"

!define MUI_WELCOMEPAGE_TEXT "Программа установит ${APP} ${VERSION} для вас: в папку ваших программ, без прав администратора.$\r$\n$\r$\nЕсли ${APP} уже работает из этой папки, установка закроет его, сохранив список, и запустит снова.$\r$\n$\r$\nНажмите кнопку $\"Далее$\" для продолжения."
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENCE_PAGE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!define MUI_PAGE_CUSTOMFUNCTION_SHOW FinishShow
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_COMPONENTS
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductName" "${APP}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileDescription" "Установка ${APP}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_RUSSIAN} "LegalCopyright" "© ${PUBLISHER}, лицензия MIT"

Var WasRunning

; Libraries by name come from the system folder only, whatever lies beside the
; installer (a Downloads folder that any page may have saved a file into): the
; search is restricted first, and what the common controls load by name later
; is taken from there now.
!macro SYSTEM_LIBRARIES_ONLY
  System::Call 'kernel32::SetDefaultDllDirectories(i ${LOAD_LIBRARY_SEARCH_SYSTEM32})'
  System::Call 'kernel32::LoadLibraryExW(w "msimg32.dll", p 0, i ${LOAD_LIBRARY_SEARCH_SYSTEM32})'
!macroend
!define LOAD_LIBRARY_SEARCH_SYSTEM32 0x800

; Deletes the Run value only when it starts this copy of the program.
!macro DELETE_AUTORUN root
  ReadRegStr $0 ${root} "${RUN_KEY}" "${APP}"
  ${If} $0 == '"$INSTDIR\veldmuro.exe" /AUTORUN'
    DeleteRegValue ${root} "${RUN_KEY}" "${APP}"
  ${EndIf}
!macroend

; The copy running from the installation folder is asked to close as the end
; of the Windows session asks it, so it saves its settings and list first;
; then it is waited for until its instance marker is gone with its process, so
; its file is free to replace. A copy running from anywhere else (a portable
; one, with its own settings file) is none of the installer's business: it
; keeps running, and only its path is noted.
!macro CLOSE_RUNNING prefix
Function ${prefix}CloseRunning
  StrCpy $WasRunning 0
  StrCpy $OtherCopy ""
  FindWindow $0 "${WINDOW_CLASS}" "${WINDOW_CAPTION}"
  ${If} $0 <> 0
    System::Call 'user32::GetWindowThreadProcessId(p r0, *i 0 r1)'
    ; PROCESS_QUERY_LIMITED_INFORMATION
    System::Call 'kernel32::OpenProcess(i 0x1000, i 0, i r1) p .r2'
    StrCpy $3 ""
    ${If} $2 P<> 0
      System::Call 'kernel32::QueryFullProcessImageNameW(p r2, i 0, w .r3, *i ${NSIS_MAX_STRLEN})'
      System::Call 'kernel32::CloseHandle(p r2)'
    ${EndIf}
    ; Both in their long form, compared without regard to case.
    System::Call 'kernel32::GetLongPathNameW(w r3, w .r4, i ${NSIS_MAX_STRLEN}) i .r5'
    ${If} $5 = 0
      StrCpy $4 $3
    ${EndIf}
    System::Call 'kernel32::GetLongPathNameW(w "$INSTDIR\veldmuro.exe", w .r6, i ${NSIS_MAX_STRLEN}) i .r5'
    ${If} $5 = 0
      StrCpy $6 "$INSTDIR\veldmuro.exe"
    ${EndIf}
    ${If} $4 != $6
    ${AndIf} $3 != ""
      StrCpy $OtherCopy $3
      Return
    ${EndIf}
    StrCpy $WasRunning 1
    SendMessage $0 ${WM_QUERYENDSESSION} 0 0 $1 /TIMEOUT=15000
    SendMessage $0 ${WM_ENDSESSION} 1 0 $1 /TIMEOUT=15000
  ${EndIf}
  StrCpy $2 0
  ${Do}
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${INSTANCE_MUTEX}") p .r1'
    ${If} $1 = 0
      ${Break}
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r1)'
    StrCpy $WasRunning 1
    IntOp $2 $2 + 1
    ${If} $2 > 150
      ${Break}
    ${EndIf}
    Sleep 100
  ${Loop}
FunctionEnd
!macroend
!insertmacro CLOSE_RUNNING ""
!insertmacro CLOSE_RUNNING "un."

; The licences shipped, by name: the uninstaller removes these and nothing
; else, so a folder of the user's own under the same name keeps its files.
!macro FOR_EACH_LICENCE DO
  !insertmacro ${DO} "giflib.txt"
  !insertmacro ${DO} "dav1d.txt"
  !insertmacro ${DO} "libde265.txt"
  !insertmacro ${DO} "libheif.txt"
  !insertmacro ${DO} "libjpeg-turbo.txt"
  !insertmacro ${DO} "libpng.txt"
  !insertmacro ${DO} "libwebp.txt"
  !insertmacro ${DO} "mingw-w64.txt"
  !insertmacro ${DO} "zlib.txt"
!macroend
!macro INSTALL_LICENCE NAME
  File "${STAGE}\licenses\${NAME}"
!macroend
!macro REMOVE_LICENCE NAME
  Delete "$INSTDIR\licenses\${NAME}"
!macroend

Section "${APP}" SecMain
  SectionIn RO
  SetShellVarContext current
  Call CloseRunning
  SetOutPath "$INSTDIR"
  File "${STAGE}\veldmuro.exe"
  File "${STAGE}\ЧИТАЙМЕНЯ.txt"
  File "${STAGE}\LICENSE.txt"
  SetOutPath "$INSTDIR\licenses"
  !insertmacro FOR_EACH_LICENCE INSTALL_LICENCE
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\${APP}.lnk" "$INSTDIR\veldmuro.exe" "" "$INSTDIR\veldmuro.exe" 0

  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "${APP}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\veldmuro.exe,0"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINST_KEY}" "EstimatedSize" $0

  ; A copy that was running runs again, hidden in the tray as at start-up;
  ; never a second one beside it (the program itself refuses to run twice).
  ${If} $WasRunning = 1
    Push "/AUTORUN"
    Call StartAsDesktopUser
  ${EndIf}
  StrCpy $0 "Нажмите кнопку $\"Готово$\" для выхода из программы установки."
  ${If} $OtherCopy != ""
    StrCpy $0 "Сейчас работает другая копия программы:$\r$\n$OtherCopy$\r$\nЧтобы запустить установленную, сначала закройте ту копию."
  ${EndIf}
  StrCpy $FinishText "$(^NameDA) установлена на этот компьютер.$\r$\n$\r$\n$0"
SectionEnd

; Explorer's menu, for this user only: "add" on the picture types the list
; takes and on folders, as many selected at once as Explorer hands over one by
; one ("Player"); "set" on a single picture.
!define CLASSES "Software\Classes"
!define MENU_ADD "Veldmuro.Add"
!define MENU_SET "Veldmuro.Set"
!macro FOR_EACH_PICTURE_TYPE DO
  !insertmacro ${DO} ".bmp"
  !insertmacro ${DO} ".jpg"
  !insertmacro ${DO} ".jpeg"
  !insertmacro ${DO} ".gif"
  !insertmacro ${DO} ".htm"
  !insertmacro ${DO} ".html"
!macroend
!macro MENU_COMMAND KEY TEXT MODEL SWITCH
  WriteRegStr HKCU "${KEY}" "" "${TEXT}"
  WriteRegStr HKCU "${KEY}" "MultiSelectModel" "${MODEL}"
  WriteRegStr HKCU "${KEY}" "Icon" '"$INSTDIR\veldmuro.exe",0'
  WriteRegStr HKCU "${KEY}\command" "" '"$INSTDIR\veldmuro.exe" ${SWITCH} "%1"'
!macroend
!macro ADD_PICTURE_MENU EXT
  !insertmacro MENU_COMMAND "${CLASSES}\SystemFileAssociations\${EXT}\shell\${MENU_ADD}" "Добавить в Veldmuro" "Player" "/add"
  !insertmacro MENU_COMMAND "${CLASSES}\SystemFileAssociations\${EXT}\shell\${MENU_SET}" "Сделать обоями (Veldmuro)" "Single" "/set"
!macroend
; Only what was added goes; a key of the type's own stays unless left empty.
!macro REMOVE_PICTURE_MENU EXT
  DeleteRegKey HKCU "${CLASSES}\SystemFileAssociations\${EXT}\shell\${MENU_ADD}"
  DeleteRegKey HKCU "${CLASSES}\SystemFileAssociations\${EXT}\shell\${MENU_SET}"
  DeleteRegKey /ifempty HKCU "${CLASSES}\SystemFileAssociations\${EXT}\shell"
  DeleteRegKey /ifempty HKCU "${CLASSES}\SystemFileAssociations\${EXT}"
!macroend
!macro REMOVE_MENU
  !insertmacro FOR_EACH_PICTURE_TYPE REMOVE_PICTURE_MENU
  DeleteRegKey HKCU "${CLASSES}\Directory\shell\${MENU_ADD}"
!macroend

Section "Команды в меню Проводника" SecMenu
  !insertmacro FOR_EACH_PICTURE_TYPE ADD_PICTURE_MENU
  !insertmacro MENU_COMMAND "${CLASSES}\Directory\shell\${MENU_ADD}" "Добавить в Veldmuro" "Player" "/add"
SectionEnd

; Left out this time (an upgrade with the box unticked): an earlier install's
; commands go too.
Section "-MenuLeftOut"
  ${IfNot} ${SectionIsSelected} ${SecMenu}
    !insertmacro REMOVE_MENU
  ${EndIf}
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecMain} "Программа, её ярлык в меню $\"Пуск$\" и запись в списке установленных программ."
  !insertmacro MUI_DESCRIPTION_TEXT ${SecMenu} "$\"Добавить в Veldmuro$\" для картинок и папок и $\"Сделать обоями (Veldmuro)$\" для картинок в меню Проводника."
!insertmacro MUI_FUNCTION_DESCRIPTION_END

; /NOMENU installs without Explorer's menu, for a silent install.
Function .onInit
  !insertmacro SYSTEM_LIBRARIES_ONLY
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/NOMENU" $1
  ${IfNot} ${Errors}
    !insertmacro UnselectSection ${SecMenu}
  ${EndIf}
FunctionEnd
Function un.onInit
  !insertmacro SYSTEM_LIBRARIES_ONLY
FunctionEnd

; The program runs as the user who runs the desktop, never with the rights
; an installer started "as administrator" has: it is started by the desktop's
; own shell (its folder view's Shell.Application), as Explorer would start it.
; Where the shell cannot be asked, it is started directly, only when this
; installer runs without those rights. Takes the arguments from the stack.
!define CLSID_ShellWindows "{9BA05972-F6A8-11CF-A442-00A0C90A8F39}"
!define IID_IShellWindows "{85CB6900-4D95-11CF-960C-0080C7F4EE85}"
!define IID_IServiceProvider "{6D5140C1-7436-11CE-8034-00AA006009FA}"
!define SID_STopLevelBrowser "{4C96BE40-915C-11CF-99D3-00AA004AE837}"
!define IID_IShellBrowser "{000214E2-0000-0000-C000-000000000046}"
!define IID_IDispatch "{00020400-0000-0000-C000-000000000046}"
!define IID_IShellFolderViewDual "{E7A1AF80-4D96-11CF-960C-0080C7F4EE85}"
!define IID_IShellDispatch2 "{A4C6892C-3BA9-11D2-9DEA-00C04FB16162}"
; Each interface is released once the next is had; $R9 is what each call gave.
!macro COM_NEXT from call to
  StrCpy ${to} 0
  ${If} ${from} P<> 0
    System::Call `${from}->${call} i .R9`
    System::Call '${from}->2()'
    ${If} $R9 <> 0
      StrCpy ${to} 0
    ${EndIf}
  ${EndIf}
!macroend
Function StartAsDesktopUser
  Exch $R0 ; the arguments
  Push $R1
  Push $R2
  Push $R3
  Push $R4
  Push $R5
  Push $R6
  Push $R7
  Push $R8
  Push $R9
  System::Call 'ole32::CoInitialize(p 0)'
  System::Call 'ole32::CoCreateInstance(g "${CLSID_ShellWindows}", p 0, i 4, g "${IID_IShellWindows}", *p .R1) i .R9'
  ${If} $R9 <> 0
    StrCpy $R1 0
  ${EndIf}
  ; IShellWindows::FindWindowSW(empty, empty, SWC_DESKTOP, &hwnd, SWFO_NEEDDISPATCH, &dispatch)
  System::Call '*(&i16) p .R8'
  !insertmacro COM_NEXT $R1 "15(p R8, p R8, i 8, *i .R9, i 1, *p .R2)" $R2
  System::Free $R8
  !insertmacro COM_NEXT $R2 "0(g '${IID_IServiceProvider}', *p .R3)" $R3
  !insertmacro COM_NEXT $R3 "3(g '${SID_STopLevelBrowser}', g '${IID_IShellBrowser}', *p .R4)" $R4
  ; IShellBrowser::QueryActiveShellView
  !insertmacro COM_NEXT $R4 "15(*p .R5)" $R5
  ; IShellView::GetItemObject(SVGIO_BACKGROUND, IDispatch)
  !insertmacro COM_NEXT $R5 "15(i 0, g '${IID_IDispatch}', *p .R6)" $R6
  !insertmacro COM_NEXT $R6 "0(g '${IID_IShellFolderViewDual}', *p .R7)" $R7
  ; IShellFolderViewDual::get_Application
  !insertmacro COM_NEXT $R7 "7(*p .R1)" $R1
  !insertmacro COM_NEXT $R1 "0(g '${IID_IShellDispatch2}', *p .R2)" $R2
  StrCpy $R9 1
  ${If} $R2 P<> 0
    ; IShellDispatch2::ShellExecute(file, args, dir, verb, show): each VARIANT
    ; by value, as four words; the arguments a string, the rest empty.
    System::Call 'oleaut32::SysAllocString(w "$INSTDIR\veldmuro.exe") p .R3'
    System::Call 'oleaut32::SysAllocString(w R0) p .R4'
    System::Call '$R2->31(p R3, i 8, i 0, p R4, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0, i 0) i .R9'
    System::Call 'oleaut32::SysFreeString(p R3)'
    System::Call 'oleaut32::SysFreeString(p R4)'
    System::Call '$R2->2()'
  ${EndIf}
  ${If} $R9 <> 0
    System::Call 'shell32::IsUserAnAdmin() i .R9'
    ${If} $R9 = 0
      Exec '"$INSTDIR\veldmuro.exe" $R0'
    ${EndIf}
  ${EndIf}
  Pop $R9
  Pop $R8
  Pop $R7
  Pop $R6
  Pop $R5
  Pop $R4
  Pop $R3
  Pop $R2
  Pop $R1
  Pop $R0
FunctionEnd

Function StartInstalled
  Push ""
  Call StartAsDesktopUser
FunctionEnd

Function FinishShow
  ${If} $OtherCopy != ""
    SendMessage $mui.FinishPage.Run ${BM_SETCHECK} ${BST_UNCHECKED} 0
    EnableWindow $mui.FinishPage.Run 0
  ${EndIf}
FunctionEnd

Section "un.${APP}" UnSecMain
  SectionIn RO
  SetShellVarContext current
  Call un.CloseRunning
  Delete "$INSTDIR\veldmuro.exe"
  Delete "$INSTDIR\ЧИТАЙМЕНЯ.txt"
  Delete "$INSTDIR\LICENSE.txt"
  !insertmacro FOR_EACH_LICENCE REMOVE_LICENCE
  RMDir "$INSTDIR\licenses"
  Delete "$SMPROGRAMS\${APP}.lnk"
  DeleteRegKey HKCU "${UNINST_KEY}"
  !insertmacro REMOVE_MENU
  ; The autostart values this copy wrote: the machine's where the user may
  ; change it, else the user's own (the program falls back to it).
  !insertmacro DELETE_AUTORUN HKCU
  !insertmacro DELETE_AUTORUN HKLM
  ; Last, so an uninstall cut short leaves its entry pointing at an
  ; uninstaller that can finish the job, and its going marks the end.
  Delete "$INSTDIR\uninstall.exe"
SectionEnd

; Unticked unless the user ticks it; a silent uninstall keeps the file.
Section /o "un.Файл настроек и список" UnSecSettings
  Delete "$INSTDIR\veldmuro.ini"
SectionEnd

!insertmacro MUI_UNFUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${UnSecMain} "Программа, её ярлык в меню $\"Пуск$\" и автозапуск."
  !insertmacro MUI_DESCRIPTION_TEXT ${UnSecSettings} "Файл veldmuro.ini: настройки и сохранённый список обоев. Если не отмечено, файл остаётся."
!insertmacro MUI_UNFUNCTION_DESCRIPTION_END

Section "-un.Folder"
  ; Only when nothing else is left in it: the settings file, or anything of
  ; the user's, keeps the folder.
  RMDir "$INSTDIR"
SectionEnd
