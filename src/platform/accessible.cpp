/*
 * Answers a window's request for its accessible object with a wrapper around the system's standard
 * one. AnswerGetObject creates the standard object, hands it to an Answer and returns the LRESULT
 * made from that. For the window itself, Answer takes name, role, pressed state and default action
 * from the control's AccessibleFacts where they are given; other questions go to the system's
 * object. A client may keep the wrapper longer than the window lives, so forwarded IAccessible
 * results pass through Alive, which turns them into RPC_E_DISCONNECTED once the window is gone.
 */
#include "platform/accessible.h"

#include "platform/libraries.h"
#include "platform/scoped.h"

namespace {

// A library that is no known system library: looked up in the system folder.
struct OleAcc {
  // Either pointer may be null; AnswerGetObject then gives no answer.
  decltype(&CreateStdAccessibleObject) create_std =
      libraries::SystemFunction<decltype(&CreateStdAccessibleObject)>(L"oleacc.dll",
                                                                      "CreateStdAccessibleObject");
  decltype(&LresultFromObject) lresult =
      libraries::SystemFunction<decltype(&LresultFromObject)>(L"oleacc.dll", "LresultFromObject");
};
const OleAcc& Calls() {
  static const OleAcc calls;
  return calls;
}

bool Self(const VARIANT& child) {
  // The type is tested first, as lVal means nothing in a VARIANT of another type.
  return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

// The system's object for the window, with what the control says of itself
// answered for the window itself (not for its children, which it has none of).
class Answer final : public IAccessible {
 public:
  // Takes over the caller's reference to `system` without an AddRef; the destructor releases it.
  Answer(HWND window, IAccessible* system, std::function<const AccessibleFacts*()> facts,
         UINT action)
      : window_(window), system_(system), facts_(std::move(facts)), action_(action) {}

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    // Other interfaces are refused, even ones the system's object may have, since a pointer from
    // there would bypass this wrapper.
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IAccessible) {
      *out = static_cast<IAccessible*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    // Kept in a local, because refs_ can no longer be read after the delete.
    const LONG left = InterlockedDecrement(&refs_);
    if (!left) delete this;
    return left;
  }

  // IDispatch, as the system's object has it.
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    return system_->GetTypeInfoCount(n);
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID l, ITypeInfo** t) override {
    return system_->GetTypeInfo(i, l, t);
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID r, LPOLESTR* n, UINT c, LCID l,
                                          DISPID* d) override {
    return system_->GetIDsOfNames(r, n, c, l, d);
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID d, REFIID r, LCID l, WORD f, DISPPARAMS* p, VARIANT* v,
                                   EXCEPINFO* e, UINT* a) override {
    return system_->Invoke(d, r, l, f, p, v, e, a);
  }

  // IAccessible: what the control says of itself.
  HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
    const AccessibleFacts* f = Facts();
    if (!name) return E_POINTER;
    // With the window gone Facts gives null, so the call falls to the system's object and Alive
    // replaces its result.
    if (!Self(child) || !f || f->name.empty()) return Alive(system_->get_accName(child, name));
    *name = SysAllocString(Wide(f->name).c_str());
    return *name ? S_OK : E_OUTOFMEMORY;
  }
  HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override {
    const AccessibleFacts* f = Facts();
    if (!role) return E_POINTER;
    // Role 0 means the control names none, and the system's role stands.
    if (!Self(child) || !f || !f->role) return Alive(system_->get_accRole(child, role));
    role->vt = VT_I4;
    role->lVal = f->role;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override {
    // The system's state comes first and the pressed bit is only added, so the other bits stay.
    // `pressed` is asked last, once the state is known to be a number.
    const HRESULT hr = Alive(system_->get_accState(child, state));
    const AccessibleFacts* f = Facts();
    if (SUCCEEDED(hr) && Self(child) && f && f->pressed && state->vt == VT_I4 && f->pressed())
      state->lVal |= STATE_SYSTEM_PRESSED;
    return hr;
  }
  HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override {
    const AccessibleFacts* f = Facts();
    if (!action) return E_POINTER;
    if (!Self(child) || !f || f->action.empty())
      return Alive(system_->get_accDefaultAction(child, action));
    *action = SysAllocString(Wide(f->action).c_str());
    return *action ? S_OK : E_OUTOFMEMORY;
  }
  // S_OK for the control's own action says only that the message was queued; the action itself
  // waits until the window handles `action_`, which carries no parameters.
  HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override {
    const AccessibleFacts* f = Facts();
    if (!Self(child) || !f || f->action.empty()) return Alive(system_->accDoDefaultAction(child));
    // After the caller has its answer: a click may open a box of its own.
    return PostMessageW(window_, action_, 0, 0) ? S_OK : E_FAIL;
  }

  // The rest, as the system's object answers.
  HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override {
    return Alive(system_->get_accParent(p));
  }
  HRESULT STDMETHODCALLTYPE get_accChildCount(long* n) override {
    return Alive(system_->get_accChildCount(n));
  }
  HRESULT STDMETHODCALLTYPE get_accChild(VARIANT c, IDispatch** d) override {
    return Alive(system_->get_accChild(c, d));
  }
  HRESULT STDMETHODCALLTYPE get_accValue(VARIANT c, BSTR* v) override {
    return Alive(system_->get_accValue(c, v));
  }
  HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT c, BSTR* d) override {
    return Alive(system_->get_accDescription(c, d));
  }
  HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT c, BSTR* h) override {
    return Alive(system_->get_accHelp(c, h));
  }
  HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* f, VARIANT c, long* t) override {
    return Alive(system_->get_accHelpTopic(f, c, t));
  }
  HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT c, BSTR* k) override {
    return Alive(system_->get_accKeyboardShortcut(c, k));
  }
  HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* c) override {
    return Alive(system_->get_accFocus(c));
  }
  HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* c) override {
    return Alive(system_->get_accSelection(c));
  }
  HRESULT STDMETHODCALLTYPE accSelect(long f, VARIANT c) override {
    return Alive(system_->accSelect(f, c));
  }
  HRESULT STDMETHODCALLTYPE accLocation(long* l, long* t, long* w, long* h, VARIANT c) override {
    return Alive(system_->accLocation(l, t, w, h, c));
  }
  HRESULT STDMETHODCALLTYPE accNavigate(long d, VARIANT s, VARIANT* e) override {
    return Alive(system_->accNavigate(d, s, e));
  }
  HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* c) override {
    return Alive(system_->accHitTest(x, y, c));
  }
  HRESULT STDMETHODCALLTYPE put_accName(VARIANT c, BSTR n) override {
    return Alive(system_->put_accName(c, n));
  }
  HRESULT STDMETHODCALLTYPE put_accValue(VARIANT c, BSTR v) override {
    return Alive(system_->put_accValue(c, v));
  }

 private:
  // Private, so that only Release can destroy the object.
  ~Answer() { system_->Release(); }
  // A client may hold the object after the control has gone.
  const AccessibleFacts* Facts() const { return IsWindow(window_) ? facts_() : nullptr; }
  // The call in the argument has already run when the window is tested, so a window lost during
  // that call is reported too.
  HRESULT Alive(HRESULT hr) const { return IsWindow(window_) ? hr : RPC_E_DISCONNECTED; }

  // Starts with the creator's reference, which AnswerGetObject gives up at its end.
  LONG refs_ = 1;
  HWND window_;
  IAccessible* system_;
  // Called anew for each question the control may answer, so the answers follow its present facts;
  // null leaves them to the system's object.
  std::function<const AccessibleFacts*()> facts_;
  UINT action_;
};

}  // namespace

// Returns 0 where it has no answer: another object id, a function not found, or a standard object
// that could not be made.
LRESULT AnswerGetObject(HWND window, WPARAM wp, LPARAM lp,
                        std::function<const AccessibleFacts*()> facts, UINT action_message) {
  // Compared as 32 bits: OBJID_CLIENT is negative as a LONG, and a 64-bit lParam may hold it
  // without the sign extended.
  if (static_cast<LONG>(lp) != OBJID_CLIENT) return 0;
  const OleAcc& calls = Calls();
  if (!calls.create_std || !calls.lresult) return 0;
  IAccessible* system = nullptr;
  if (FAILED(calls.create_std(window, OBJID_CLIENT, IID_IAccessible,
                              reinterpret_cast<void**>(&system))) ||
      !system)
    return 0;
  auto* answer = new Answer(window, system, std::move(facts), action_message);
  // Whether or not this succeeds, the Release below drops the creator's reference; on failure that
  // frees the wrapper and, through its destructor, the reference to the system's object.
  const LRESULT result = calls.lresult(IID_IAccessible, wp, answer);
  answer->Release();  // the result holds its own reference
  return result;
}
