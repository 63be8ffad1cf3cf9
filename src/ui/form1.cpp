#include "ui/form1.h"

#include "platform/application.h"
#include "system/settings.h"

TForm1* Form1 = nullptr;

namespace {
constexpr UINT_PTR kTimer1Id = 1;
constexpr wchar_t kClassName[] = L"TForm1";
}  // namespace

TForm1::TForm1(FormConfig config) : config_(std::move(config)) {}

TForm1::~TForm1() {
  DestroyHandle();
  if (font_) DeleteObject(font_);
  if (Form1 == this) Form1 = nullptr;
}

std::string TForm1::SettingsPath() const {
  return SettingsPathFor(config_.exe_path);
}

std::string TForm1::SystemWallpaperPath() const {
  return SysWallpaperDir + "\\WALLPAPER1.BMP";
}

void TForm1::Create() {
  Application& app = Application::Get();
  RegisterClass(kClassName, CS_DBLCLKS, GetSysColorBrush(COLOR_BTNFACE),
                LoadIconW(app.Instance(), L"MAINICON"));
  // Owned by the hidden application window: no taskbar button of its own.
  CreateHandle(kClassName, Wide(kFormCaption).c_str(), WS_POPUP | WS_BORDER | WS_CLIPCHILDREN,
               WS_EX_TOPMOST, 0, 0, kFormWidth, kExpandedHeight, app.Handle());
  LOGFONTW lf{};
  lf.lfHeight = -11;
  lf.lfCharSet = DEFAULT_CHARSET;
  wcscpy(lf.lfFaceName, L"MS Sans Serif");
  font_ = CreateFontIndirectW(&lf);
  SendMessageW(Handle(), WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  CreateControls();
  WireHandlers();
  FormCreate();
}

void TForm1::CreateControls() {
  HWND h = Handle();
  Label3.Create(*this, h, L"STATIC", kTitleText, SS_LEFT | SS_NOTIFY, 0, 9, 6, 400, 16);
  Edit1.Create(*this, h, "60", 352, 48, 65, 21);
  UpDown1.Create(*this, h, Edit1, 0, 3600, 60);
  ComboBox1.Create(*this, h, 528, 48, 81, 21);
  for (const char* item : {"По центру", "Черепицей", "Растянуть"}) ComboBox1.AddItem(item);
  ComboBox1.SetItemIndex(0);
  ListBox1.Create(*this, h, 106, 90, 247, 236);
  CheckBox3.Create(*this, h, "Очищать список при добавлении файлов", 16, 351, 233, 17);
  CheckBox2.Create(*this, h, "Сортировать список обоев", 264, 351, 169, 17);
  CheckBox1.Create(*this, h, "Автозапуск с системой", 464, 351, 145, 17);
  Timer1.Attach(h, kTimer1Id);
}

void TForm1::WireHandlers() {
  CheckBox2.onClick = [this] { CheckBox2Click(); };
  ListBox1.onDblClick = [this] { ListBox1DblClick(); };
  Timer1.onTimer = [this] { Timer1Timer(); };
}

void TForm1::Close() {
  bool can_close = true;
  FormCloseQuery(can_close);
  if (!can_close) return;
  DestroyHandle();
  Application::Get().Terminate();
}

LRESULT TForm1::WndProc(UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CLOSE:
      Close();
      return 0;
    case WM_QUERYENDSESSION:
      return WMQueryEndSession(wp, lp);
    case WM_ENDSESSION:
      // The session ends with the process; the close query has saved everything.
      if (wp) {
        DestroyHandle();
        Application::Get().Terminate();
      }
      return 0;
    case WM_TIMER:
      if (wp == Timer1.Id() && Timer1.onTimer) Timer1.onTimer();
      return 0;
    default:
      return Window::WndProc(msg, wp, lp);
  }
}
