// A main window created in-process on a throwaway folder (its settings file),
// throwaway Run keys and its own instance marker, with message boxes recorded.
#pragma once
#include <gtest/gtest.h>
#include <shlobj.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "picture_fixtures.h"
#include "platform/dialogs.h"
#include "platform/application.h"
#include "test_util.h"
#include "ui/form1.h"

// A drop handle as the shell makes it: a DROPFILES block with 8-bit paths, or
// with UTF-16 ones.
template <class String>
HDROP MakeDropOf(const std::vector<String>& paths) {
  String names;
  for (const auto& p : paths) names += p + typename String::value_type{};
  names += typename String::value_type{};
  const size_t bytes = names.size() * sizeof(typename String::value_type);
  HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + bytes);
  auto* df = static_cast<DROPFILES*>(GlobalLock(mem));
  df->pFiles = sizeof(DROPFILES);
  df->fWide = sizeof(typename String::value_type) > 1;
  std::memcpy(reinterpret_cast<char*>(df) + sizeof(DROPFILES), names.data(), bytes);
  GlobalUnlock(mem);
  return static_cast<HDROP>(mem);
}
inline HDROP MakeDrop(const std::vector<std::string>& paths) {
  return MakeDropOf(paths);
}
inline HDROP MakeDrop(const std::vector<std::wstring>& paths) {
  return MakeDropOf(paths);
}

// Answers every file dialog with `choose` (Cancel while it is empty) and keeps
// the dialogs shown, for as long as it lives.
struct DialogAnswers {
  std::string choose;
  std::vector<FileDialog*> shown;
  DialogAnswers() {
    FileDialog::execute_hook = [this](FileDialog& d) {
      shown.push_back(&d);
      if (choose.empty()) return false;
      d.FileName = choose;
      d.Files = {choose};
      return true;
    };
  }
  ~DialogAnswers() { FileDialog::execute_hook = nullptr; }
  DialogAnswers(const DialogAnswers&) = delete;
  DialogAnswers& operator=(const DialogAnswers&) = delete;
};

struct ShownBox {
  std::string text, caption;
  UINT flags;
};

class FormTest : public ::testing::Test {
 protected:
  testutil::TempDir dir;
  testutil::TestKey machine{"machine"};
  testutil::TestKey user{"user"};
  std::vector<ShownBox> boxes;
  int answer = IDOK;
  std::unique_ptr<TForm1> form;
  std::string mutex = testutil::UniqueName("VM_TEST");
  busy::Signals busy_now;  // what the system says at a tick, as the form asks it
  std::vector<monitors::Monitor> monitors_now;  // the monitors, where not the system's

  void SetUp() override {
    Application::Get().box_hook = [this](std::string_view t, std::string_view c, UINT f) {
      boxes.push_back({std::string(t), std::string(c), f});
      return answer;
    };
  }
  void TearDown() override {
    form.reset();
    Application::Get().box_hook = nullptr;
    Application::Get().CancelTerminate();
  }

  std::string Exe() const { return dir / "veldmuro.exe"; }
  std::string Ini() const { return dir / "veldmuro.ini"; }
  std::string Pic(const std::string& name) const {
    std::string p = dir / name;
    if (!testutil::Exists(p)) testutil::WriteBytes(p, "x");
    return p;
  }
  // A real JPEG of w x h, for what the preview must decode.
  std::string Jpeg(const std::string& name, int w, int h) const {
    std::string p = dir / name;
    testutil::WriteBytes(p, fixtures::EncodeJpeg(fixtures::MakePixels(w, h)));
    return p;
  }
  FormConfig Config(const std::string& arg = "") const {
    FormConfig c;
    c.exe_path = WidePath(Exe());
    c.first_arg = arg;
    c.mutex_name = mutex;
    c.run_roots = {machine.get(), user.get()};
    c.busy = [this] { return busy_now; };
    if (!monitors_now.empty()) c.monitors = [this] { return monitors_now; };
    return c;
  }
  void Start(const std::string& arg = "") {
    form = std::make_unique<TForm1>(Config(arg));
    Form1 = form.get();
    form->Create();
  }
  // A FileList section holding the paths under the keys 0, 1, 2, ...
  static std::string FileList(std::initializer_list<std::string> paths) {
    std::string s = "[FileList]\r\n";
    int key = 0;
    for (const auto& p : paths) s += std::to_string(key++) + "=" + p + "\r\n";
    return s;
  }
  void WriteIni(const std::string& text) { testutil::WriteBytes(Ini(), text); }
  std::string ReadIni() const { return testutil::ReadBytes(Ini()); }
  std::vector<std::string> Entries() const { return form->ListBox1.ToVector(); }
  // A click as the button reports it, through the window's message routing, so
  // a failure reaches the general error box as it would for the user.
  void Click(const Button& b) {
    SendMessageW(form->Handle(), WM_COMMAND, MAKEWPARAM(0, BN_CLICKED),
                 reinterpret_cast<LPARAM>(b.Handle()));
  }
  bool Visible() const { return IsWindowVisible(form->Handle()) != FALSE; }
  std::string AutoRunValue() const {
    return testutil::RegValue(machine.get(), kRunKey, "Veldmuro");
  }
};
