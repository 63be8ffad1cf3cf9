// The list interface's contract on the real list control.
#include "platform/controls.h"
#include "platform/window.h"
#include "string_list_contract.h"

namespace {
class Host : public Window {
 public:
  Host() {
    RegisterClass(L"VeldListHost", 0, nullptr, nullptr);
    CreateHandle(L"VeldListHost", L"", WS_OVERLAPPEDWINDOW, 0, 0, 0, 300, 300, nullptr);
  }
  ~Host() override { DestroyHandle(); }
};

struct ListBoxMaker {
  // Declared before the list, so the parent window exists when the constructor creates the list
  // box in it, and is destroyed after the list member.
  Host host;
  ListBox list;
  ListBoxMaker() { list.Create(host, host.Handle(), 0, 0, 280, 260); }
  WallpaperStrings& List() { return list; }
};
}  // namespace

// Runs the shared contract tests against ListBoxMaker.
INSTANTIATE_TYPED_TEST_SUITE_P(ListControl, StringListContract, ListBoxMaker);
