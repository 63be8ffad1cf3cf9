// The auto-change controller's states, in-process.
#include "form_fixture.h"
#include "process_util.h"

using AutoChange = FormTest;

// A refused start shows the hidden window, reports one message and leaves Working false. The count
// of entries is judged before the interval, and each half of the test trips one of the two checks.
TEST_F(AutoChange, StartRefusedWithFewerThanTwoEntriesOrAZeroInterval) {
  Start("/AUTORUN");  // only the system wallpaper entry
  EXPECT_FALSE(Visible());
  form->SpeedButton3Click();
  EXPECT_TRUE(Visible());  // shown, then the message
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Добавьте в список более одного файла!");
  EXPECT_FALSE(form->Working);

  // The second entry satisfies the count check, so the next refusal can come only from the zero
  // interval.
  form->ListBox1.Add(Pic("a.bmp"));
  SendMessageW(form->UpDown1.Handle(), UDM_SETPOS32, 0, 0);
  form->SpeedButton3Click();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, "Выберите числовое значение больше нуля!");
  EXPECT_FALSE(form->Working);
  EXPECT_FALSE(form->Timer1.Enabled());
}

TEST_F(AutoChange, StartAndStop) {
  std::string a = Pic("a.bmp"), b = Pic("b.bmp");
  // The interval is stored in seconds and the timer runs in milliseconds, so 7 here must come out
  // as 7000 below.
  WriteIni("[OPTIONS]\r\nInterval=7\r\n[FileList]\r\n0=" + a + "\r\n1=" + b + "\r\n");
  Start();
  EXPECT_TRUE(Visible());
  const SpeedButton* buttons[] = {&form->SpeedButton1, &form->SpeedButton2, &form->SpeedButton3,
                                  &form->SpeedButton4, &form->SpeedButton5};
  // Idle, button n carries glyph n. Glyph 0 is left for the running state, so SpeedButton3 goes
  // from 3 to 0 and back.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(buttons[i]->GlyphIndex(), i + 1) << "button " << i + 1;
  form->SpeedButton3Click();
  EXPECT_EQ(form->SpeedButton3.GlyphIndex(), 0) << "the stop glyph while running";
  EXPECT_TRUE(form->Working);
  EXPECT_TRUE(form->Timer1.Enabled());
  EXPECT_EQ(form->Timer1.Interval(), 7000u);
  EXPECT_FALSE(Visible());
  EXPECT_EQ(form->ListBox1.ItemIndex(), 0);  // starting applies nothing

  form->UpDown1.SetPosition(3);  // takes effect at the next start only
  EXPECT_EQ(form->Timer1.Interval(), 7000u);

  // The start hid the window. It is shown again first, so that the check after stopping can tell a
  // window left alone from one that was hidden.
  form->ShowMainWindow();
  form->SpeedButton3Click();
  EXPECT_FALSE(form->Working);
  EXPECT_FALSE(form->Timer1.Enabled());
  EXPECT_EQ(form->SpeedButton3.GlyphIndex(), 3) << "the start glyph again";
  EXPECT_TRUE(Visible());  // stopping leaves the window as it was
  form->SpeedButton3Click();
  // The position of 3 set during the first run is picked up only now, as 3 * 1000 ms.
  EXPECT_EQ(form->Timer1.Interval(), 3000u);
  EXPECT_TRUE(boxes.empty());
}

// One form serves all the cases, so the position left by one case is the starting point of the
// next, and their order matters.
TEST_F(AutoChange, AnIntervalTypedBeyondItsRangeIsShownRunAndSavedAsTheNearerBound) {
  std::string a = Pic("a.bmp"), b = Pic("b.bmp");
  WriteIni(FileList({a, b}));
  Start();
  struct Case {
    const wchar_t* typed;
    const wchar_t* shown;
    UINT ms;  // the auto-change's interval; 0: refused as zero
  } cases[] = {
      {L"7200", L"3 600", 3600000}, {L"99999999999", L"3 600", 3600000},
      {L"25", L"25", 25000},        {L"-5", L"0", 0},
      {L"abc", L"25", 25000},  // not a number: the last position
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FromWide(c.typed));
    boxes.clear();
    // Setting the text from code moves no focus, so the notification that the box lost it has to
    // be sent by hand.
    SetWindowTextW(form->Edit1.Handle(), c.typed);
    // Leaving the box puts the value used in it.
    SendMessageW(GetParent(form->Edit1.Handle()), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(form->Edit1.Handle()), EN_KILLFOCUS),
                 reinterpret_cast<LPARAM>(form->Edit1.Handle()));
    wchar_t text[32] = L"";
    GetWindowTextW(form->Edit1.Handle(), text, 32);
    // The box groups digits as the system does; compare the digits alone.
    std::wstring digits, want;
    // "3 600" is reduced to "3600" whatever the separator. A minus sign is dropped as well, but an
    // unclamped "-5" would still fail, as "5" against "0".
    for (const wchar_t* w = text; *w; ++w)
      if (iswdigit(*w)) digits += *w;
    for (const wchar_t* w = c.shown; *w; ++w)
      if (iswdigit(*w)) want += *w;
    EXPECT_EQ(FromWide(digits), FromWide(want));
    form->SpeedButton3Click();
    if (c.ms == 0) {
      ASSERT_EQ(boxes.size(), 1u);
      EXPECT_EQ(boxes[0].text, "Выберите числовое значение больше нуля!");
      EXPECT_FALSE(form->Working);
      // The "-5" case leaves the position at 0. The "abc" case after it expects to fall back to
      // 25, so without this line it would show 0 and be refused.
      form->UpDown1.SetPosition(25);
      continue;
    }
    EXPECT_TRUE(form->Working);
    EXPECT_EQ(form->Timer1.Interval(), c.ms);
    form->SpeedButton3Click();  // stopped for the next case
  }
  // No focus notification is sent this time, so the save itself has to bring 7200 down to 3600.
  SetWindowTextW(form->Edit1.Handle(), L"7200");
  form->Close();  // the save reads the box as the start does
  EXPECT_NE(ReadIni().find("Interval=3600\r\n"), std::string::npos) << ReadIni();
}

TEST_F(AutoChange, TicksAndStepsMoveTheCurrentEntry) {
  std::string a = Pic("a.bmp"), b = Pic("b.bmp"), c = Pic("c.bmp");
  WriteIni(FileList({a, b, c}));
  Start("/AUTORUN");
  form->Timer1Timer();
  EXPECT_EQ(form->ListBox1.ItemIndex(), 1);
  form->SpeedButton2Click();
  EXPECT_EQ(form->ListBox1.ItemIndex(), 2);
  form->SpeedButton1Click();
  form->SpeedButton1Click();
  EXPECT_EQ(form->ListBox1.ItemIndex(), 0);
  form->SpeedButton5Click();  // re-apply: the current entry stays
  EXPECT_EQ(form->ListBox1.ItemIndex(), 0);

  // The running state is set directly, without the start button. A minute's interval keeps a real
  // tick from arriving while the test works.
  form->Working = true;
  form->Timer1.SetInterval(60000);
  form->Timer1.SetEnabled(true);
  form->SpeedButton2Click();  // restarts the running timer
  EXPECT_TRUE(form->Timer1.Enabled());
  EXPECT_TRUE(form->Working);

  form->ListBox1.Clear();  // an emptied list stops auto-change at the next tick, silently
  form->Timer1Timer();
  EXPECT_FALSE(form->Working);
  EXPECT_FALSE(form->Timer1.Enabled());
  EXPECT_TRUE(boxes.empty());
  // With the list empty, the button reports what the tick passed over in silence.
  form->SpeedButton2Click();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Добавьте в список более одного файла!");
}

// A tick is held back only when a signal that is set is also named in Pause: "battery" with only
// full_screen set still changes.
TEST_F(AutoChange, TicksChangeNothingWhileTheUserIsBusyAsTheExtrasSay) {
  std::string a = Pic("a.bmp"), b = Pic("b.bmp"), c = Pic("c.bmp");
  struct Case {
    const char* pause;
    busy::Signals busy;
    bool paused;
  } cases[] = {
      {"fullscreen", {.full_screen = true}, true},
      {"battery", {.on_battery = true}, true},
      {"fullscreen,battery", {.on_battery = true}, true},
      {"fullscreen", {.on_battery = true}, false},
      {"battery", {.full_screen = true}, false},
      {"", {.full_screen = true, .on_battery = true}, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string("Pause=") + k.pause);
    WriteIni(std::string("[Extras]\r\nHotkeys=0\r\nPause=") + k.pause + "\r\n" +
             FileList({a, b, c}));
    mutex = testutil::UniqueName("VM_TEST");  // a program of its own each time
    Start("/AUTORUN");
    ASSERT_EQ(Entries().size(), 3u);
    busy_now = k.busy;
    form->Timer1Timer();
    form->Timer1Timer();
    // Unpaused, two ticks go 0, 1, 2; Next then wraps to 0 and the last tick gives 1. Paused, the
    // entry stays at 0, Next gives 1 and the last tick 2.
    EXPECT_EQ(form->ListBox1.ItemIndex(), k.paused ? 0 : 2);
    form->SpeedButton2Click();  // the user's own Next always works
    EXPECT_EQ(form->ListBox1.ItemIndex(), k.paused ? 1 : 0);
    busy_now = {};  // the condition ends: the next tick changes
    form->Timer1Timer();
    EXPECT_EQ(form->ListBox1.ItemIndex(), k.paused ? 2 : 1);
    form.reset();
    // All passes share one application object, so a termination requested during one must not
    // carry over to the next form.
    Application::Get().CancelTerminate();
  }
}

namespace {

LRESULT CALLBACK PlainWindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  return DefWindowProcW(w, msg, wp, lp);
}

}  // namespace

// Covering the monitor is not enough: a window with a caption or a sizing frame does not count,
// even when it reaches past every edge.
TEST(Busy, AWindowFillingItsMonitorInFrontIsAFullScreenProgram) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = PlainWindowProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = L"VeldBusyTest";
  RegisterClassW(&wc);
  // These are the primary monitor's sizes, and its top left corner is 0, 0, so the rectangles
  // below can be built from them directly.
  const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
  struct Case {
    const char* name;
    RECT r;
    DWORD style;
    bool full_screen;
  } cases[] = {
      {"the whole screen", {0, 0, sw, sh}, WS_POPUP, true},
      {"beyond it", {-8, -8, sw + 8, sh + 8}, WS_POPUP, true},
      {"a window", {10, 10, sw / 2, sh / 2}, WS_POPUP, false},
      {"one row short", {0, 0, sw, sh - 1}, WS_POPUP, false},
      // What a maximized window does where the taskbar hides itself.
      {"a captioned window over it all", {-8, -8, sw + 8, sh + 8}, WS_OVERLAPPEDWINDOW, false},
      {"a sizing frame over it all", {-4, -4, sw + 4, sh + 4}, WS_POPUP | WS_THICKFRAME, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HWND w = CreateWindowExW(WS_EX_TOPMOST, L"VeldBusyTest", L"", c.style | WS_VISIBLE, c.r.left,
                             c.r.top, c.r.right - c.r.left, c.r.bottom - c.r.top, nullptr, nullptr,
                             wc.hInstance, nullptr);
    ASSERT_TRUE(w);
    SetForegroundWindow(w);
    // The reading depends on which window is in front, so it waits until this one is.
    ASSERT_TRUE(testutil::WaitFor([&] { return GetForegroundWindow() == w; }, 30));
    EXPECT_EQ(busy::Read().full_screen, c.full_screen);
    DestroyWindow(w);
  }
  EXPECT_FALSE(busy::Pauses({}, {.full_screen = true, .on_battery = true}))
      << "nothing pauses unless asked";
}

TEST_F(AutoChange, ATickThatComesWhileAChangeRunsStartsNoOther) {
  // A change slower than the interval: a tick is already waiting when the
  // change pumps its messages. Counted where each tick asks whether to pause.
  WriteIni(FileList({Pic("a.bmp"), Pic("b.bmp"), Pic("c.bmp")}));
  int asked = 0;
  FormConfig c = Config("/AUTORUN");
  c.busy = [&] {
    // If a posted tick got through, it would ask again and post another, nesting ever deeper. The
    // limit ends that recursion so the test fails by its counts; a passing run asks 50 times and
    // never reaches it.
    if (++asked < 500) PostMessageW(form->Handle(), WM_TIMER, form->Timer1.Id(), 0);
    // No signal is set, so the tick is not paused and goes on to the change.
    return busy::Signals{};
  };
  form = std::make_unique<TForm1>(c);
  form->Create();
  extras::Options pausing;
  pausing.pause.full_screen = true;
  form->TakeExtras(pausing);
  int deepest = 0;
  for (int tick = 1; tick <= 50; ++tick) {
    const int before = asked;
    form->Timer1Timer();
    // One direct call should ask once. A higher difference means that posted ticks ran inside it.
    deepest = std::max(deepest, asked - before);
  }
  EXPECT_EQ(deepest, 1) << "ticks nested inside a change";
  // The maximum alone would miss a tick that never asked; 50 calls with 50 questions rule that
  // out.
  EXPECT_EQ(asked, 50);
}
