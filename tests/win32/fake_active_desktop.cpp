// A stand-in for the Active Desktop component, registered in place of the real
// one while a test runs. It records every call with its arguments in the file
// named by VELD_FAKE_AD_LOG, and refuses SetWallpaper when VELD_FAKE_AD_REFUSE=1.
// The same library stands in for the desktop's per-monitor wallpaper, with the
// monitors VELD_FAKE_DW_MONITORS lists ("left,top,width,height;..."), logging
// to the same file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <wininet.h>
#include <shlobj.h>

#include <vector>

#include "platform/desktop_wallpaper.h"

namespace {

// DllGetClassObject matches kClsid to pick g_factory, and kIid is the one interface besides
// IUnknown that FakeDesktop hands out; the per-monitor ids come from platform/desktop_wallpaper.h.
// Control runs from DllGetClassObject to a Factory, whose CreateInstance makes a new object
// through Hand, and that object's working setters report through Log.
const GUID kClsid = {0x75048700, 0xef1f, 0x11d0, {0x98, 0x88, 0x00, 0x60, 0x97, 0xde, 0xac, 0xf9}};
const GUID kIid = {0xf490eb00, 0x1240, 0x11d1, {0x98, 0x88, 0x00, 0x60, 0x97, 0xde, 0xac, 0xf9}};

// The file is opened, appended to and closed for each line, so the line can be read as soon as the
// logged call returns. With VELD_FAKE_AD_LOG unset nothing is written. Mode "ab" keeps the line
// end a single byte.
void Log(const std::wstring& line) {
  wchar_t path[MAX_PATH];
  if (!GetEnvironmentVariableW(L"VELD_FAKE_AD_LOG", path, MAX_PATH)) return;
  // A source length of -1 makes the count include the terminating zero: "Create" gives n = 7. The
  // extra zero at the end of utf8 is not written, as %s stops there.
  int n = WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.c_str(), -1, utf8.data(), n, nullptr, nullptr);
  if (FILE* f = _wfopen(path, L"ab")) {
    std::fprintf(f, "%s\n", utf8.c_str());
    std::fclose(f);
  }
}

// The environment is read on every call, so a change takes effect at the next SetWallpaper.
bool Refuse() {
  wchar_t v[8];
  return GetEnvironmentVariableW(L"VELD_FAKE_AD_REFUSE", v, 8) && v[0] == L'1';
}

// The reference count and the interface lookup of a stand-in for interface I
// (whose id is `iid`), created with one reference.
template <class I, const GUID& iid>
class Counted : public I {
 public:
  // Release deletes through Counted, so the destructor must be virtual for FakeWallpaper's monitor
  // list to be freed. Declared here, after the interface's own methods, it takes a slot behind
  // theirs and leaves the order COM callers rely on.
  virtual ~Counted() = default;
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, iid)) {
      *out = static_cast<I*>(this);
      // The pointer handed out carries its own reference, which the caller must release.
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    // The new count is kept in a local because refs_ no longer exists once the object has deleted
    // itself.
    ULONG r = --refs_;
    if (!r) delete this;
    return r;
  }

 private:
  ULONG refs_ = 1;
};

// A new stand-in, handed out as `riid` asks.
template <class T>
HRESULT Hand(REFIID riid, void** out) {
  // The count goes 1, then 2 when the lookup succeeds, then 1 after Release, leaving the caller as
  // sole owner. When the lookup fails it goes from 1 to 0, so the object is freed here and *out is
  // null.
  auto* made = new T;
  HRESULT hr = made->QueryInterface(riid, out);
  made->Release();
  return hr;
}

class FakeDesktop : public Counted<IActiveDesktop, kIid> {
 public:
  STDMETHODIMP ApplyChanges(DWORD flags) override {
    Log(L"ApplyChanges|" + std::to_wstring(flags));
    return S_OK;
  }
  // The methods that answer E_NOTIMPL leave no line in the log; they are overridden because the
  // class would otherwise stay abstract.
  STDMETHODIMP GetWallpaper(PWSTR, UINT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetWallpaper(PCWSTR path, DWORD reserved) override {
    // A null path is logged as an empty one, since a wstring cannot be built from null. The line
    // is written before Refuse is asked, so a refused call is logged too.
    Log(L"SetWallpaper|" + std::wstring(path ? path : L"") + L"|" + std::to_wstring(reserved));
    return Refuse() ? E_FAIL : S_OK;
  }
  STDMETHODIMP GetWallpaperOptions(LPWALLPAPEROPT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetWallpaperOptions(LPCWALLPAPEROPT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetPattern(PWSTR, UINT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetPattern(PCWSTR, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetDesktopItemOptions(LPCOMPONENTSOPT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetDesktopItemOptions(LPCCOMPONENTSOPT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP AddDesktopItem(LPCCOMPONENT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP AddDesktopItemWithUI(HWND, LPCOMPONENT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP ModifyDesktopItem(LPCCOMPONENT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP RemoveDesktopItem(LPCCOMPONENT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetDesktopItemCount(int*, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetDesktopItem(int, LPCOMPONENT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetDesktopItemByID(ULONG_PTR, LPCOMPONENT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GenerateDesktopItemHtml(PCWSTR, LPCOMPONENT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP AddUrl(HWND, PCWSTR, LPCOMPONENT, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetDesktopItemBySource(PCWSTR, LPCOMPONENT, DWORD) override { return E_NOTIMPL; }
};

// "0,0,800,600;800,0,1024,768" gives the rectangles (0,0,800,600) and (800,0,1824,768), as width
// and height are added to the left top corner. An unset variable gives no monitors.
std::vector<RECT> FakeMonitors() {
  std::vector<RECT> out;
  char list[512];
  if (!GetEnvironmentVariableA("VELD_FAKE_DW_MONITORS", list, sizeof list)) return out;
  for (char* part = std::strtok(list, ";"); part; part = std::strtok(nullptr, ";")) {
    long l, t, w, h;
    // A part without four numbers is skipped, and the monitors after it move down one index.
    if (std::sscanf(part, "%ld,%ld,%ld,%ld", &l, &t, &w, &h) == 4)
      out.push_back({l, t, l + w, t + h});
  }
  return out;
}

class FakeWallpaper : public Counted<IDesktopWallpaperFirst, kIidDesktopWallpaper> {
 public:
  STDMETHODIMP SetWallpaper(LPCWSTR monitor, LPCWSTR path) override {
    // The "DW " prefix tells these lines from those of FakeDesktop, which go to the same file.
    Log(L"DW SetWallpaper|" + std::wstring(monitor ? monitor : L"") + L"|" +
        std::wstring(path ? path : L""));
    return Refuse() ? E_FAIL : S_OK;
  }
  STDMETHODIMP GetWallpaper(LPCWSTR, LPWSTR*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMonitorDevicePathAt(UINT index, LPWSTR* monitor) override {
    if (index >= monitors_.size()) return E_INVALIDARG;
    // The ids are MONITOR0, MONITOR1 and so on, the form GetMonitorRECT takes apart again. The
    // caller frees the string with CoTaskMemFree, hence the allocator below.
    const std::wstring id = L"MONITOR" + std::to_wstring(index);
    *monitor = static_cast<LPWSTR>(CoTaskMemAlloc((id.size() + 1) * sizeof(wchar_t)));
    wcscpy(*monitor, id.c_str());
    return S_OK;
  }
  STDMETHODIMP GetMonitorDevicePathCount(UINT* count) override {
    *count = static_cast<UINT>(monitors_.size());
    return S_OK;
  }
  STDMETHODIMP GetMonitorRECT(LPCWSTR monitor, RECT* rect) override {
    // Skips the seven letters of "MONITOR", so "MONITOR1" gives index 1. The id must be one made
    // by GetMonitorDevicePathAt.
    const size_t i = static_cast<size_t>(_wtoi(monitor + 7));
    if (i >= monitors_.size()) return E_INVALIDARG;
    *rect = monitors_[i];
    return S_OK;
  }
  STDMETHODIMP SetBackgroundColor(COLORREF) override { return E_NOTIMPL; }
  STDMETHODIMP GetBackgroundColor(COLORREF*) override { return E_NOTIMPL; }
  STDMETHODIMP SetPosition(int position) override {
    Log(L"DW SetPosition|" + std::to_wstring(position));
    return S_OK;
  }

 private:
  // Read once for each object, so a changed monitor list shows only in objects created afterwards.
  std::vector<RECT> monitors_ = FakeMonitors();
};

class Factory : public IClassFactory {
 public:
  STDMETHODIMP QueryInterface(REFIID riid, void** out) override {
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The factories are globals that live as long as the library, so nothing is counted; the fixed
  // answers never report zero.
  STDMETHODIMP_(ULONG) AddRef() override { return 2; }
  STDMETHODIMP_(ULONG) Release() override { return 1; }
  explicit Factory(bool per_monitor) : per_monitor_(per_monitor) {}
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    if (outer) return CLASS_E_NOAGGREGATION;
    // Logged before the interface is looked up, so a request for an unsupported interface still
    // leaves its line.
    Log(per_monitor_ ? L"DW Create" : L"Create");
    return per_monitor_ ? Hand<FakeWallpaper>(riid, out) : Hand<FakeDesktop>(riid, out);
  }
  STDMETHODIMP LockServer(BOOL) override { return S_OK; }

 private:
  bool per_monitor_;
};

Factory g_factory(false), g_per_monitor(true);

}  // namespace

extern "C" __declspec(dllexport) HRESULT
    __stdcall DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
  if (IsEqualGUID(clsid, kClsidDesktopWallpaper)) return g_per_monitor.QueryInterface(riid, out);
  if (!IsEqualGUID(clsid, kClsid)) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(riid, out);
}

extern "C" __declspec(dllexport) HRESULT __stdcall DllCanUnloadNow() {
  // Keeps the library loaded: no live objects are counted, and callers may still hold the global
  // factories.
  return S_FALSE;
}
