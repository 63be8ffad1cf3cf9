// Every control of the main window carries a fixed id, so that tools and tests
// outside the process can find a control by its name.
#pragma once
#include <string_view>

namespace control_ids {

// The named controls, each once, by the name of its member of the form: the
// form gives each its id from this list, and the names come from it too.
#define VELD_NAMED_CONTROLS(X)                                                                   \
  X(Panel2)                                                                                      \
  X(Panel6)                                                                                      \
  X(Label3) X(SpeedButton8) X(SpeedButton7) X(GroupBox3) X(SpeedButton1) X(SpeedButton3)         \
      X(SpeedButton2) X(SpeedButton4) X(SpeedButton5) X(GroupBox6) X(Label2) X(Edit1) X(UpDown1) \
          X(Label1) X(ComboBox1) X(Panel1) X(GroupBox5) X(CheckBox3) X(CheckBox2) X(CheckBox1)   \
              X(Panel3) X(GroupBox2) X(Button1) X(Button7) X(GroupBox1) X(Button2) X(Button3)    \
                  X(Button9) X(GroupBox4) X(Button8) X(Button10) X(Panel5) X(ListBox1)           \
                      X(Splitter1) X(Panel4) X(Image1)

#define VELD_CONTROL_NAME(control) std::string_view(#control),
inline constexpr std::string_view kNames[] = {VELD_NAMED_CONTROLS(VELD_CONTROL_NAME)};
#undef VELD_CONTROL_NAME
inline constexpr int kFirst = 1000;

// The id of the named control, or 0 for an unknown name.
constexpr int IdOf(std::string_view name) {
  for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
    if (kNames[i] == name) return kFirst + i;
  return 0;
}

}  // namespace control_ids
