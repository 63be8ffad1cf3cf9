// What assistive technology (Narrator, NVDA) hears of a control the program
// draws itself: the system's own object for the window, with the name, role,
// state and default action the control gives it.
#pragma once
#include <functional>
#include <string>

#include "platform/win.h"

#include <oleacc.h>

struct AccessibleFacts {
  std::string name;               // 1251 text
  long role = 0;                  // ROLE_SYSTEM_*; 0: the system's object as it is
  std::string action;             // the default action's name; "" for none
  std::function<bool()> pressed;  // a toggle button's state, where it is one
};

// The answer to WM_GETOBJECT for the window's client object, from what `facts`
// says at each question; 0 where the system has no accessibility objects.
// The default action posts `action_message` to the window.
LRESULT AnswerGetObject(HWND window, WPARAM wp, LPARAM lp,
                        std::function<const AccessibleFacts*()> facts, UINT action_message);
