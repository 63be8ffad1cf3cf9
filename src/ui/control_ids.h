// Every control of the main window carries a fixed id, so that tools and tests
// outside the process can find a control by its name.
#pragma once
#include <string_view>

namespace control_ids {

inline constexpr std::string_view kNames[] = {
    "Panel2",       "Panel6",       "Label3",       "SpeedButton8", "SpeedButton7", "GroupBox3",
    "SpeedButton1", "SpeedButton3", "SpeedButton2", "SpeedButton4", "SpeedButton5", "GroupBox6",
    "Label2",       "Edit1",        "UpDown1",      "Label1",       "ComboBox1",    "Panel1",
    "GroupBox5",    "CheckBox3",    "CheckBox2",    "CheckBox1",    "Panel3",       "GroupBox2",
    "Button1",      "Button7",      "GroupBox1",    "Button2",      "Button3",      "Button9",
    "GroupBox4",    "Button8",      "Button10",     "Panel5",       "ListBox1",     "Splitter1",
    "Panel4",       "Image1",
};
inline constexpr int kFirst = 1000;

// The id of the named control, or 0 for an unknown name.
constexpr int IdOf(std::string_view name) {
  for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
    if (kNames[i] == name) return kFirst + i;
  return 0;
}

}  // namespace control_ids
