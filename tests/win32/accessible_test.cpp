// What assistive technology hears of the controls the program draws itself,
// asked through the system's accessibility calls, in process.
#include <oleacc.h>

#include <set>

#include "form_fixture.h"
#include "process_util.h"

namespace {

// The client's call, from the system's library as a screen reader has it.
HRESULT FromWindow(HWND window, ComPtr<IAccessible>& object) {
  // The lookup runs once, on the first call, because the pointer is a static local. decltype takes
  // the signature from the header, so the cast cannot drift from the declaration.
  static const auto call = reinterpret_cast<decltype(&AccessibleObjectFromWindow)>(
      GetProcAddress(LoadLibraryW(L"oleacc.dll"), "AccessibleObjectFromWindow"));
  // A failed lookup becomes an ordinary failure code. Ask then returns an empty Heard and
  // DoDefaultAction returns false, so a test reports a mismatch instead of calling through null.
  return call ? call(window, OBJID_CLIENT, IID_IAccessible, object.PutVoid()) : E_NOTIMPL;
}

// Both helpers fetch a fresh object from the window handle each time, so a state read after a
// click is the control's present one.
class Accessible : public FormTest {
 protected:
  // The defaults stand for "no answer". An empty action is also what the title bar, the group and
  // the separator are expected to give, so for those the name and role are what prove that the
  // control answered.
  struct Heard {
    std::string name;
    long role = 0;
    long state = 0;
    std::string action;
  };
  static Heard Ask(HWND control) {
    ComPtr<IAccessible> object;
    Heard heard;
    if (FAILED(FromWindow(control, object)) || !object) return heard;
    // CHILDID_SELF in a VT_I4 variant asks about the object itself rather than one of its
    // children.
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    if (SUCCEEDED(object->get_accName(self, &text)) && text) heard.name = FromWide(text);
    SysFreeString(text);
    // Cleared because the string was just freed: if the next call failed without writing to it,
    // the second SysFreeString would free the same string again. On null, SysFreeString does
    // nothing.
    text = nullptr;
    if (SUCCEEDED(object->get_accDefaultAction(self, &text)) && text) heard.action = FromWide(text);
    SysFreeString(text);
    VARIANT v;
    VariantInit(&v);
    // A role may also come back as a string, so the type is checked before lVal is read; anything
    // else leaves the role at 0.
    if (SUCCEEDED(object->get_accRole(self, &v)) && v.vt == VT_I4) heard.role = v.lVal;
    VariantInit(&v);
    if (SUCCEEDED(object->get_accState(self, &v)) && v.vt == VT_I4) heard.state = v.lVal;
    return heard;
  }
  // Success means only that the control took the request. The effect comes later, so a caller has
  // to pump messages before looking for it.
  static bool DoDefaultAction(HWND control) {
    ComPtr<IAccessible> object;
    if (FAILED(FromWindow(control, object)) || !object) return false;
    VARIANT self;
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return SUCCEEDED(object->accDoDefaultAction(self));
  }
};

}  // namespace

TEST_F(Accessible, EveryControlTheProgramDrawsHasANameARoleAndItsAction) {
  // Two pictures are listed so that Next has somewhere to go from entry 0.
  WriteIni("[Extras]\r\nHotkeys=0\r\n" + FileList({Jpeg("a.jpg", 8, 8), Jpeg("b.jpg", 8, 8)}));
  Start();
  const struct {
    const PaintedWindow& control;
    const char* name;
    long role;
    const char* action;
  } cases[] = {
      {form->SpeedButton1, "Предыдущие обои по списку", ROLE_SYSTEM_PUSHBUTTON, "Нажать"},
      {form->SpeedButton3, "Запустить/остановить автоматическую смену обоев",
       ROLE_SYSTEM_PUSHBUTTON, "Нажать"},
      {form->SpeedButton2, "Следующие обои по списку", ROLE_SYSTEM_PUSHBUTTON, "Нажать"},
      {form->SpeedButton4, "Показать/Скрыть список файлов и опции программы",
       ROLE_SYSTEM_PUSHBUTTON, "Нажать"},
      {form->SpeedButton5, "Обновить текущие обои", ROLE_SYSTEM_PUSHBUTTON, "Нажать"},
      {form->SpeedButton8, "Свернуть в трей", ROLE_SYSTEM_PUSHBUTTON, "Нажать"},
      {form->SpeedButton7, "Выйти из программы", ROLE_SYSTEM_PUSHBUTTON, "Нажать"},
      {form->Panel6, kFormCaption, ROLE_SYSTEM_TITLEBAR, ""},
      {form->GroupBox6, "Настройки показа обоев", ROLE_SYSTEM_GROUPING, ""},
      {form->Splitter1, "Граница списка и предпросмотра", ROLE_SYSTEM_SEPARATOR, ""},
      {form->Image1, "Предпросмотр", ROLE_SYSTEM_GRAPHIC, "Сделать обоями"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Heard heard = Ask(c.control.Handle());
    EXPECT_EQ(heard.name, c.name);
    EXPECT_EQ(heard.role, c.role);
    EXPECT_EQ(heard.action, c.action);
  }
  // The start button says whether the auto-change runs.
  EXPECT_FALSE(Ask(form->SpeedButton3.Handle()).state & STATE_SYSTEM_PRESSED);
  // Two clicks, on and off, show that the pressed bit follows Working both ways, and leave the
  // auto-change stopped before the default action is tried.
  form->SpeedButton3Click();
  EXPECT_TRUE(form->Working);
  EXPECT_TRUE(Ask(form->SpeedButton3.Handle()).state & STATE_SYSTEM_PRESSED);
  form->SpeedButton3Click();
  EXPECT_FALSE(Ask(form->SpeedButton3.Handle()).state & STATE_SYSTEM_PRESSED);

  // The default action is the click, once the caller has its answer.
  ASSERT_EQ(form->ListBox1.ItemIndex(), 0);
  ASSERT_TRUE(DoDefaultAction(form->SpeedButton2.Handle()));
  EXPECT_TRUE(testutil::WaitFor([&] {
    Application::Get().ProcessMessages();
    return form->ListBox1.ItemIndex() == 1;
  })) << "Next";
}

// With the system's high-contrast setting on, the buttons the program draws
// take the system's colours only: their glyphs, and the title's "--" and "X".
TEST_F(Accessible, HighContrastDrawsInTheSystemsColoursOnly) {
  WriteIni("[Extras]\r\nHotkeys=0\r\n" + FileList({Jpeg("a.jpg", 8, 8)}));
  Start("/AUTORUN");
  // The colours of what `button` draws now.
  auto colours = [](const SpeedButton& button) {
    RECT r;
    GetClientRect(button.Handle(), &r);
    MemoryDC dc = CompatibleDC(nullptr);
    BITMAPINFO bi{};
    // The negative height makes the rows run from the top down, and 32 bits a pixel leave no
    // padding between rows, so the loop below can read width times height values as one flat
    // array.
    bi.bmiHeader = {sizeof(BITMAPINFOHEADER), r.right, -r.bottom, 1, 32, BI_RGB};
    void* bits = nullptr;
    ScopedBitmap bitmap(CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0));
    SelectedObject selected(dc.Get(), bitmap.Get());
    // The button paints into the memory bitmap on request, so nothing that covers it on the screen
    // can change the result.
    SendMessageW(button.Handle(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc.Get()), PRF_CLIENT);
    std::set<uint32_t> seen;
    // The mask drops the unused top byte, which would otherwise make one colour count as several.
    for (int i = 0; i < r.right * r.bottom; ++i)
      seen.insert(static_cast<const uint32_t*>(bits)[i] & 0xFFFFFF);
    return seen;
  };
  const COLORREF text = GetSysColor(COLOR_BTNTEXT), face = GetSysColor(COLOR_BTNFACE);
  // A DIB holds 0xRRGGBB; COLORREF is 0xBBGGRR.
  const std::set<uint32_t> system = {
      uint32_t{GetRValue(text)} << 16 | GetGValue(text) << 8 | GetBValue(text),
      uint32_t{GetRValue(face)} << 16 | GetGValue(face) << 8 | GetBValue(face)};
  // More than ten colours with the setting off proves that the capture sees the glossy drawing, so
  // the checks below cannot pass on a blank bitmap.
  EXPECT_GT(colours(form->SpeedButton2).size(), 10u) << "glossy, off";

  // The hook answers in place of the system's setting, and is taken away at the end so that later
  // tests do not inherit it.
  high_contrast_hook = [] { return true; };
  for (const SpeedButton* button :
       {&form->SpeedButton2, &form->SpeedButton4, &form->SpeedButton7}) {
    std::set<uint32_t> seen = colours(*button);
    std::set<uint32_t> other;
    for (uint32_t c : seen)
      if (!system.count(c)) other.insert(c);
    // Soft edges blend the two; no colour of the program's own remains.
    for (uint32_t c : other) {
      // A blend of black and a light grey stays nearly grey: 0x787878 differs by 0 between
      // channels and passes, while a blue such as 0x3060C0 differs by 144 between red and blue and
      // fails.
      const int r = c >> 16, g = (c >> 8) & 0xFF, b = c & 0xFF;
      EXPECT_TRUE(std::abs(r - g) < 40 && std::abs(g - b) < 40 && std::abs(r - b) < 40)
          << std::hex << c << " is no blend of the system's grey and black";
    }
  }
  high_contrast_hook = nullptr;
}
