#include "ui/form1.h"

#include "list/list_routines.h"
#include "platform/application.h"
#include "platform/scoped.h"
#include "system/settings.h"
#include "ui/control_ids.h"
#include "core/glyphs.h"
#include "core/layout.h"

#include <dbt.h>
#include <wtsapi32.h>

#include <random>

TForm1* Form1 = nullptr;

namespace {
// The window's other timers have the ids 2 to 6 in form1.h. All of them arrive in the same
// WM_TIMER, and SetTimer with an id in use replaces that timer, so a new id must differ from
// these.
constexpr UINT_PTR kTimer1Id = 1;

// The shuffled order's dice.
uint32_t Dice(uint32_t bound) {
  // Seeded at the first call and kept for the run. The bound must be at least 1: a bound of 5
  // gives 0 to 4, but for 0 the unsigned bound - 1 wraps to the whole 32-bit range.
  static std::mt19937 engine(std::random_device{}() ^ GetTickCount());
  return std::uniform_int_distribution<uint32_t>(0, bound - 1)(engine);
}
}  // namespace

TForm1::TForm1(FormConfig config)
    : config_(std::move(config)), list_width_(layout::kListWidth), shuffle_(Dice) {}

TForm1::~TForm1() {
  EndWalk();
  EndWatchPrune();
  DestroyHandle();
  if (Form1 == this) Form1 = nullptr;
}

void TForm1::Create() {
  Application& app = Application::Get();
  RegisterClass(kFormClass, CS_DBLCLKS, GetSysColorBrush(COLOR_BTNFACE),
                LoadIconW(app.Instance(), L"MAINICON"));
  // Owned by the hidden application window: no taskbar button of its own.
  CreateHandle(kFormClass, Wide(kFormCaption).c_str(), WS_POPUP | WS_CLIPCHILDREN, WS_EX_TOPMOST, 0,
               0, kFormWidth, kExpandedHeight, app.Handle());
  font_.Reset(NewFont(L"MS Sans Serif", 11, false));
  title_font_.Reset(NewFont(L"Arial", 13, true));
  caption_font_.Reset(NewFont(L"System", 13, true));
  SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_.Get()), FALSE);
  CreateControls();
  WireHandlers();
  FormCreate();
  if (app.Terminated()) return;
  StartExtras();
  ResumeAfterWalk();  // where the watched folders gave nothing to walk
  ready_ = true;
  if (config_.command.verb != command::Verb::kNone) PostMessageW(Handle(), kStartCommand, 0, 0);
}

void TForm1::CreateControls() {
  using B = Panel::Bevel;
  const layout::Frame f = layout::Dock(layout::kClientWidth, layout::kClientHeight, list_width_);
  auto place = [](Panel& p, HWND parent, B bevel, const char* caption, const layout::Box& b) {
    p.Create(parent, bevel, caption, b.left, b.top, b.width, b.height);
  };
  Hint.Create(Handle());
  RenderGlyphs();

  // Top panel: title bar, command buttons, display settings.
  place(Panel2, Handle(), B::kRaised, "", f.panel2);
  Panel6.Create(Panel2.Handle(), B::kNone, "", 1, 1, 624, 24);
  cursors_[Panel6.Handle()] = IDC_SIZEALL;
  Label3.Create(*this, Panel6.Handle(), kTitleText, 8, 5, SS_CENTER, title_font_.Get());
  cursors_[Label3.Handle()] = IDC_SIZEALL;  // the title drags the window as the bar does
  Label3.SetMaxWidth(576 - 8 - 8);          // a long status stops short of the buttons
  SpeedButton8.Create(Panel6.Handle(), 576, 0, 23, 22);
  SpeedButton8.SetCaption("--", caption_font_.Get(), RGB(0, 0, 255));
  SpeedButton7.Create(Panel6.Handle(), 600, 0, 23, 22);
  SpeedButton7.SetCaption("X", caption_font_.Get(), RGB(255, 0, 0));
  GroupBox3.Create(Panel2.Handle(), B::kGroup, "", 8, 32, 241, 49);
  SpeedButton1.Create(GroupBox3.Handle(), 8, 8, 33, 33);
  SpeedButton3.Create(GroupBox3.Handle(), 56, 8, 33, 33);
  SpeedButton2.Create(GroupBox3.Handle(), 104, 8, 33, 33);
  SpeedButton4.Create(GroupBox3.Handle(), 152, 8, 33, 33);
  SpeedButton5.Create(GroupBox3.Handle(), 200, 8, 33, 33);
  GroupBox6.Create(Panel2.Handle(), B::kGroup, "Настройки показа обоев", 256, 32, 361, 49);
  Label2.Create(*this, GroupBox6.Handle(), "Интервал в сек.", 8, 24);
  Edit1.Create(*this, GroupBox6.Handle(), "60", 96, 16, 65, 21);
  UpDown1.Create(*this, GroupBox6.Handle(), Edit1, 0, 3600, 60);
  Label1.Create(*this, GroupBox6.Handle(), "Расположение:", 184, 24);
  ComboBox1.Create(*this, GroupBox6.Handle(), 272, 16, 81, 21);
  for (const char* item : {"По центру", "Черепицей", "Растянуть"}) ComboBox1.AddItem(item);
  ComboBox1.SetItemIndex(0);

  // Options panel.
  place(Panel1, Handle(), B::kRaised, "", f.panel1);
  GroupBox5.Create(Panel1.Handle(), B::kGroup, "Опции программы", 8, 8, 609, 41);
  CheckBox3.Create(*this, GroupBox5.Handle(), "Очищать список при добавлении файлов", 8, 16, 233,
                   17);
  CheckBox2.Create(*this, GroupBox5.Handle(), "Сортировать список обоев", 256, 16, 169, 17);
  CheckBox1.Create(*this, GroupBox5.Handle(), "Автозапуск с системой", 456, 16, 145, 17);

  // Command panel.
  place(Panel3, Handle(), B::kRaised, "", f.panel3);
  GroupBox2.Create(Panel3.Handle(), B::kGroup, "", 8, 3, 89, 63);
  Button1.Create(*this, GroupBox2.Handle(), "Добавить", 7, 12, 75, 20);
  Button7.Create(*this, GroupBox2.Handle(), "Удалить", 7, 36, 75, 20);
  GroupBox1.Create(Panel3.Handle(), B::kGroup, "", 8, 72, 89, 63);
  Button2.Create(*this, GroupBox1.Handle(), "Загрузить", 8, 12, 75, 20);
  Button3.Create(*this, GroupBox1.Handle(), "Сохранить", 8, 36, 75, 20);
  Button9.Create(*this, Panel3.Handle(), "Реверс", 16, 144, 75, 20);
  GroupBox4.Create(Panel3.Handle(), B::kGroup, "", 8, 171, 89, 63);
  Button8.Create(*this, GroupBox4.Handle(), "Очистить", 7, 12, 75, 20);
  Button10.Create(*this, GroupBox4.Handle(), "Отмена", 7, 36, 75, 20);

  // List pane, splitter and preview pane: LayoutPanes places them and their insides.
  Panel5.Create(Handle(), B::kSunken, "", 0, 0, 0, 0);
  ListBox1.Create(*this, Panel5.Handle(), 0, 0, 0, 0);
  Splitter1.Create(Handle(), 0, 0, 0, 0);
  cursors_[Splitter1.Handle()] = IDC_SIZEWE;
  Panel4.Create(Handle(), B::kRaised, "", 0, 0, 0, 0);
  Image1.Create(Panel4.Handle(), "Предпросмотр", 0, 0, 0, 0);
  LayoutPanes();

  for (HWND h :
       {SpeedButton8.Handle(), SpeedButton7.Handle(), SpeedButton1.Handle(), SpeedButton3.Handle(),
        SpeedButton2.Handle(), SpeedButton4.Handle(), SpeedButton5.Handle(), Edit1.Handle(),
        UpDown1.Handle(),      ComboBox1.Handle(),    CheckBox1.Handle(),    CheckBox2.Handle(),
        CheckBox3.Handle(),    Button1.Handle(),      Button7.Handle(),      Button2.Handle(),
        Button3.Handle(),      Button9.Handle(),      Button8.Handle(),      Button10.Handle()})
    cursors_[h] = IDC_HAND;
  cursors_.erase(Edit1.Handle());  // the edit keeps its text cursor
  // The buttons the program draws are named to assistive technology by their
  // hints, as push buttons whose default action is a click; the start button
  // tells whether the auto-change runs, as a pressed toggle.
  struct {
    SpeedButton& button;
    const char* hint;
    std::function<bool()> pressed;
  } painted_buttons[] = {
      {SpeedButton8, "Свернуть в трей", nullptr},
      {SpeedButton7, "Выйти из программы", nullptr},
      {SpeedButton1, "Предыдущие обои по списку", nullptr},
      {SpeedButton3, "Запустить/остановить автоматическую смену обоев", [this] { return Working; }},
      {SpeedButton2, "Следующие обои по списку", nullptr},
      {SpeedButton4, "Показать/Скрыть список файлов и опции программы", nullptr},
      {SpeedButton5, "Обновить текущие обои", nullptr},
  };
  for (const auto& b : painted_buttons) {
    Hint.Add(b.button.Handle(), b.hint);
    b.button.SetAccessible({b.hint, ROLE_SYSTEM_PUSHBUTTON, "Нажать", b.pressed});
  }
  Panel6.SetAccessible({kFormCaption, ROLE_SYSTEM_TITLEBAR, ""});
  GroupBox3.SetAccessible({"Смена обоев", ROLE_SYSTEM_GROUPING, ""});
  for (Panel* group : {&GroupBox6, &GroupBox5})
    group->SetAccessible({group->Caption(), ROLE_SYSTEM_GROUPING, ""});
  Splitter1.SetAccessible({"Граница списка и предпросмотра", ROLE_SYSTEM_SEPARATOR, ""});
  Image1.SetAccessible({"Предпросмотр", ROLE_SYSTEM_GRAPHIC, "Сделать обоями"});
  struct {
    HWND control;
    const char* hint;
  } hints[] = {
      {Button1.Handle(), "Добавить выбранные обои в список"},
      {Button7.Handle(), "Удалить выбранные обои из списка"},
      {Button9.Handle(), "Перевернуть список"},
      {Button8.Handle(), "Удалить все обои из списка"},
      {Button10.Handle(), "Восстановить список последних обоев"},
      {ListBox1.Handle(), preview::kInitialHint},
  };
  for (const auto& h : hints) Hint.Add(h.control, h.hint);
  PopupMenu1.Add("Показать/Скрыть окно программы", [this] { PMShowClick(); });
  PopupMenu1.Add("");
  PopupMenu1.Add("Запустить/Остановить автосмену обоев", [this] { N1Click(); });
  PopupMenu1.Add("Дополнительные настройки...", [this] { PMOptionsClick(); });
  PopupMenu1.Add("");
  PopupMenu1.Add("Выход", [this] { PMExitClick(); });
  OpenPictureDialog1.Filter = extras::PictureFilter({});
  OpenDialog1.Filter = "Текстовые документы (*.txt)|*.txt|Все файлы|*.*";
  OpenDialog1.Options = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING;
  SaveDialog1.Filter = "Текстовые документы (*.txt)|*.txt";
  SaveDialog1.Options = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_ENABLESIZING;
  SaveDialog1.DefaultExt = "txt";
  Timer1.Attach(Handle(), kTimer1Id);
  AssignControlIds();
  // Tab follows the panels' stacking: the options panel, docked first at the
  // bottom, goes last, after the list and its buttons.
  SetWindowPos(Panel1.Handle(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TForm1::RenderGlyphs() {
  // COLORREF is 0xBBGGRR; the glyphs speak 0xRRGGBB.
  auto rgb = [](int index) {
    const COLORREF c = GetSysColor(index);
    return uint32_t{GetRValue(c)} << 16 | uint32_t{GetGValue(c)} << 8 | GetBValue(c);
  };
  ImageList1.Create(glyphs::kSize);
  for (int i = 0; i < glyphs::kCount; ++i) {
    const glyphs::Glyph glyph = glyphs::Render(i);
    ImageList1.Add(glyph.data(),
                   glyphs::InTwoColours(glyph, rgb(COLOR_BTNTEXT), rgb(COLOR_BTNFACE)).data());
  }
}

// Enter on a focused button comes from the dialog keys as the OK command.
void TForm1::PressFocusedButton() {
  HWND focus = GetFocus();
  // The focused control is asked what it is, and BM_CLICK goes out only if it answers as a push
  // button. Enter on an edit or a list therefore presses nothing, and neither does focus outside
  // this form.
  if (focus && IsChild(Handle(), focus) &&
      (SendMessageW(focus, WM_GETDLGCODE, 0, 0) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)))
    SendMessageW(focus, BM_CLICK, 0, 0);
}

// The macro turns each member's name into the text that IdOf looks up, so renaming a control
// member also changes the name its id is found by.
void TForm1::AssignControlIds() {
#define VELD_ASSIGN_ID(control) \
  SetWindowLongPtrW(control.Handle(), GWLP_ID, control_ids::IdOf(#control));
  VELD_NAMED_CONTROLS(VELD_ASSIGN_ID)
#undef VELD_ASSIGN_ID
}

void TForm1::WireHandlers() {
  SpeedButton1.onClick = [this] { SpeedButton1Click(); };
  SpeedButton2.onClick = [this] { SpeedButton2Click(); };
  SpeedButton3.onClick = [this] { SpeedButton3Click(); };
  SpeedButton4.onClick = [this] { SpeedButton4Click(); };
  SpeedButton5.onClick = [this] { SpeedButton5Click(); };
  SpeedButton7.onClick = [this] { SpeedButton7Click(); };
  SpeedButton8.onClick = [this] { HideToTray(); };
  Panel6.onMouseDown = [this] { Panel6MouseDown(); };
  Label3.onMouseDown = [this] { Label3MouseDown(); };
  Panel6.onDblClick = [this] { HideToTray(); };
  Label3.onDblClick = [this] { HideToTray(); };
  Button1.onClick = [this] { Button1Click(); };
  Button2.onClick = [this] { Button2Click(); };
  Button3.onClick = [this] { Button3Click(); };
  Button10.onClick = [this] { Button10Click(); };
  Button7.onClick = [this] { Button7Click(); };
  Button8.onClick = [this] { Button8Click(); };
  Button9.onClick = [this] { Button9Click(); };
  CheckBox2.onClick = [this] { CheckBox2Click(); };
  ListBox1.onClick = [this] { ListBox1Click(); };
  ListBox1.onDblClick = [this] { ListBox1DblClick(); };
  ListBox1.onFilling = [this](size_t filled, size_t of) { ShowFilling(filled, of); };
  Image1.onDblClick = [this] { Image1DblClick(); };
  Splitter1.onDrag = [this](int left) { SetListWidth(left - layout::kCommandWidth); };
  Timer1.onTimer = [this] { Timer1Timer(); };
}

LRESULT TForm1::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  static const UINT taskbar_created = RegisterWindowMessageW(L"TaskbarCreated");
  if (msg == taskbar_created) {
    WMTaskbarCreated();
    ScheduleReapply();  // a new shell may have painted its own desktop
    return 0;
  }
  switch (msg) {
    case WM_CLOSE:
      Close();
      return 0;
    case WM_QUERYENDSESSION:
      return WMQueryEndSession(wp, lp);
    case WM_ENDSESSION:
      WMEndSession(wp != FALSE);
      return 0;
    case WM_TIMER:
      if (wp == Timer1.Id() && Timer1.onTimer) Timer1.onTimer();
      if (wp == kReapplyTimer) ReapplyWallpaper();
      if (wp == kWalkTimer) ShowWalkProgress();
      if (wp == kDropTimer) ApplyDropSlice();
      if (wp == kWatchTimer) TakeWatchChanges();
      if (wp == kPreviewTimer) {
        KillTimer(Handle(), kPreviewTimer);
        UpdatePreview();
      }
      if (wp == kPrepareTimer) PrepareNext();
      if (wp == kDaylightTimer) DaylightChanged();
      return 0;
    case WM_TIMECHANGE:
      DaylightChanged();
      return 0;
    case kWatchPruned:
      WatchPruned();
      return 0;
    case kWatchChanged:
      // A burst of changes (10,000 files copied in) is taken in one go.
      SetTimer(Handle(), kWatchTimer, 300, nullptr);
      return 0;
    case WM_HOTKEY:
      WMHotKey(static_cast<int>(wp));
      return 0;
    case WM_DEVICECHANGE:
      // A volume plugged in may hold files the list could not name before.
      if (wp == DBT_DEVICEARRIVAL) ListUnlistedAgain();
      return TRUE;
    case WM_POWERBROADCAST:
      if (wp == PBT_APMRESUMEAUTOMATIC || wp == PBT_APMRESUMESUSPEND) {
        ScheduleReapply();
        DaylightChanged();  // the timer slept with the computer
      }
      return TRUE;
    case WM_WTSSESSION_CHANGE:
      if (wp == WTS_SESSION_UNLOCK || wp == WTS_CONSOLE_CONNECT || wp == WTS_REMOTE_CONNECT)
        ScheduleReapply();
      return 0;
    case WM_DESTROY:
      options_.reset();
      StopExtras();
      ahead_.reset();  // the desktop keeps its picture; the bitmaps made ahead go
      return Window::WndProc(msg, wp, lp);
    case WM_GETFONT:
      return reinterpret_cast<LRESULT>(font_.Get());
    case WM_COMMAND:
      if (LOWORD(wp) == IDOK && HIWORD(wp) == 0 && !lp) {
        PressFocusedButton();
        return 0;
      }
      if (LOWORD(wp) == IDCANCEL && HIWORD(wp) == 0 && !lp) {  // Escape
        StopWalk();
        return 0;
      }
      return Window::WndProc(msg, wp, lp);
    case WM_SIZE:
      ShowViewPanels();
      return 0;
    case WM_ACTIVATE: {
      // The control that had the focus gets it back, as in a dialog.
      HWND focus = GetFocus();
      if (LOWORD(wp) == WA_INACTIVE) {
        if (focus && IsChild(Handle(), focus)) last_focus_ = focus;
        return 0;
      }
      if (last_focus_ && IsWindow(last_focus_) && IsWindowVisible(last_focus_) &&
          IsChild(Handle(), last_focus_)) {
        SetFocus(last_focus_);
        return 0;
      }
      return Window::WndProc(msg, wp, lp);
    }
    case WM_SYSCOMMAND:
      return WMSysCommand(wp, lp);
    case WM_USER:
      WMTrayIcon(lp);
      return 0;
    case kWalkDone:
      WalkDone();
      return 0;
    case kDropSlice:
      ApplyDropSlice();
      return 0;
    case WM_SETTINGCHANGE:
      if (wp == SPI_SETWORKAREA) WorkAreaChanged();
      // The app mode turned light or dark.
      if (lp && std::wstring_view(reinterpret_cast<const wchar_t*>(lp)) == L"ImmersiveColorSet")
        DaylightChanged();
      return Window::WndProc(msg, wp, lp);
    case WM_SYSCOLORCHANGE:
      // A high-contrast scheme turned on or off, or its colours changed.
      RenderGlyphs();
      RedrawWindow(Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
      return Window::WndProc(msg, wp, lp);
    case WM_DISPLAYCHANGE:
      WorkAreaChanged();
      ScheduleReapply();
      return Window::WndProc(msg, wp, lp);
    case WM_COPYDATA:
      return WMCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lp));
    case kTakeAdds:
      TakeCommandAdds();
      return 0;
    case kStartCommand:
      if (config_.command.verb != command::Verb::kExit) RunCommand(config_.command);
      return 0;
    case kExitCommand:
      ExitByCommand();
      return 0;
    case WM_DROPFILES:
      WMDropFiles(reinterpret_cast<HDROP>(wp));
      return 0;
    case WM_WINDOWPOSCHANGING:
      return WMWindowPosChanging(wp, lp);
    case WM_NCCALCSIZE: {
      // A one-pixel margin in the window colour instead of a frame.
      auto* r = reinterpret_cast<RECT*>(lp);
      InflateRect(r, -layout::kMargin, -layout::kMargin);
      return 0;
    }
    case WM_NCPAINT: {
      WindowDC dc(Handle(), true);
      RECT r;
      GetWindowRect(Handle(), &r);
      OffsetRect(&r, -r.left, -r.top);
      HBRUSH brush = GetSysColorBrush(COLOR_WINDOW);
      for (RECT edge : {RECT{0, 0, r.right, 1}, RECT{0, r.bottom - 1, r.right, r.bottom},
                        RECT{0, 0, 1, r.bottom}, RECT{r.right - 1, 0, r.right, r.bottom}})
        FillRect(dc.Get(), &edge, brush);
      return 0;
    }
    case WM_NCACTIVATE:
      return TRUE;  // nothing of the frame changes with activation
    case WM_SETCURSOR: {
      auto it = cursors_.find(reinterpret_cast<HWND>(wp));
      if (it != cursors_.end() && LOWORD(lp) == HTCLIENT) {
        SetCursor(LoadCursorW(nullptr, it->second));
        return TRUE;
      }
      if (reinterpret_cast<HWND>(wp) != Handle()) return FALSE;
      return Window::WndProc(msg, wp, lp);
    }
    default:
      return Window::WndProc(msg, wp, lp);
  }
}
