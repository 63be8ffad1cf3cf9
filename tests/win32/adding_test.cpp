// Adding files: drops with a real drop handle, and the picture dialog's command.
#include "form_fixture.h"
#include "platform/dialogs.h"

#include <shlobj.h>

#include <cctype>
#include <cstring>

namespace {

using Strings = std::vector<std::string>;

class Adding : public FormTest {
 protected:
  Strings choose;  // what the picture dialog returns; empty for Cancel
  int dialogs = 0;
  DWORD options = 0;
  std::string filter;

  void SetUp() override {
    FormTest::SetUp();
    FileDialog::execute_hook = [this](FileDialog& d) {
      ++dialogs;
      options = d.Options;
      filter = d.Filter;
      d.Files = choose;
      if (!choose.empty()) d.FileName = choose.front();
      return !choose.empty();
    };
  }
  void TearDown() override {
    FileDialog::execute_hook = nullptr;
    FormTest::TearDown();
  }
  void Drop(const Strings& paths) {
    SendMessageW(form->Handle(), WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0);
  }
  std::string Shown() const {
    return std::to_string(form->Image1.picture.Width()) + "x" +
           std::to_string(form->Image1.picture.Height());
  }
};

}  // namespace

TEST_F(Adding, DropsTakeTheSixExtensionsInOrderAndSkipWhatTheListHolds) {
  std::string x = Pic("x.bmp");
  WriteIni(FileList({x}));
  Start("/AUTORUN");
  std::string a = Pic("a.JPG"), b = Pic("b.png"), c = Pic("c.Html"), cyr = Pic("Фото ёлки.jpeg");
  CreateDirectoryA((dir / "pics.jpg").c_str(), nullptr);
  std::string no_ext = Pic("pics.jpg\\sea");
  std::string folder = dir / "album.gif";
  CreateDirectoryA(folder.c_str(), nullptr);

  Drop({a, b, c});
  EXPECT_EQ(Entries(), (Strings{x, a, c}));
  std::string other_case = x;
  for (char& ch : other_case) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  Drop({other_case, no_ext, folder, cyr});
  EXPECT_EQ(Entries(), (Strings{x, a, c, cyr}))
      << "another case of a held path, a dot only in a folder, and a folder are left out";
  EXPECT_EQ(form->ListBox1.ItemIndex(), 0) << "a drop sets no current entry";
}

TEST_F(Adding, ADroppedFolderThatBecomesTheFirstEntryStays) {
  Start("/AUTORUN");
  form->ListBox1.Clear();
  std::string folder = dir / "album.gif";
  CreateDirectoryA(folder.c_str(), nullptr);
  Drop({folder});
  EXPECT_EQ(Entries(), Strings{folder}) << "the pruning pass never looks at the first entry";
}

TEST_F(Adding, DropsOntoTheSystemWallpaperEntry) {
  Start("/AUTORUN");  // the list holds only the system wallpaper entry
  const std::string sys = form->SystemWallpaperPath();
  std::string early = Pic("0-early.jpg"), late = Pic("zz-late.jpg");
  Drop({late});
  EXPECT_EQ(Entries(), (Strings{sys, late})) << "unsorted: it stays first";

  // Any WALLPAPER1.BMP is a system wallpaper entry; this one sorts after `early`.
  const std::string late_sys = dir / "zz\\WALLPAPER1.BMP";
  form->ListBox1.Assign({late_sys});
  form->CheckBox2.SetChecked(true);  // sorted
  Drop({early});
  EXPECT_EQ(Entries(), Strings{early}) << "sorted before it, the pruning pass removes it";
}

TEST_F(Adding, TheDialogAddsWhatTheListLacksAndMakesTheFirstCurrent) {
  std::string a = Jpeg("a.jpg", 20, 10), b = Jpeg("b.jpg", 30, 10), png = Pic("c.png");
  WriteIni(FileList({a, b}));
  Start("/AUTORUN");
  form->ListBox1.SetItemIndex(1);
  choose = {b, a};
  form->Button1Click();
  EXPECT_EQ(options,
            DWORD{OFN_ALLOWMULTISELECT | OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING});
  EXPECT_EQ(filter,
            "Все поддерживаемые типы (*.jpg;*.jpeg;*.bmp;*.gif;*.htm;*.html)|"
            "*.jpg;*.jpeg;*.bmp;*.gif;*.htm;*.html|Все файлы|*.*");
  EXPECT_EQ(Entries(), (Strings{a, b})) << "nothing new";
  EXPECT_EQ(form->ListBox1.ItemIndex(), 0);
  EXPECT_EQ(Shown(), "20x10") << "the preview is refreshed";

  choose = {png, png, b};  // any file through "Все файлы"; a repeat once
  form->Button1Click();
  EXPECT_EQ(Entries(), (Strings{a, b, png}));
}

TEST_F(Adding, ClearingFirstStaysWhenTheDialogIsCancelled) {
  std::string a = Jpeg("a.jpg", 20, 10), b = Jpeg("b.jpg", 30, 10);
  WriteIni(FileList({a, b}));
  Start("/AUTORUN");
  form->ShowMainWindow();
  const std::string hint = form->Hint.Get(form->ListBox1.Handle());
  form->CheckBox3.SetChecked(true);
  form->Button1Click();  // cancelled
  EXPECT_EQ(dialogs, 1);
  EXPECT_TRUE(Entries().empty());
  EXPECT_EQ(form->Hint.Get(form->ListBox1.Handle()), hint) << "no preview refresh";
}

TEST_F(Adding, ThePlaceholderGoesEvenWhenTheDialogIsCancelled) {
  Start("/AUTORUN");
  ASSERT_EQ(Entries(), Strings{form->SystemWallpaperPath()});
  form->Button1Click();
  EXPECT_TRUE(Entries().empty());
}
