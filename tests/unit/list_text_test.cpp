/*
 * Checks that list text splits into entries at any kind of line end, and that formatted entries
 * parse back unchanged, with blanks and non-ASCII bytes kept.
 */
#include "core/list_text.h"

#include <gtest/gtest.h>

using Lines = std::vector<std::string>;

TEST(ListText, ReadsEveryKindOfLineEnd) {
  using namespace std::string_literals;
  struct Case {
    const char* name;
    // A std::string, because the cases with a zero byte need the s suffix to keep what follows it;
    // a plain literal would be cut there before Parse saw it.
    std::string text;
    Lines want;
  } cases[] = {
      {"empty file", "", {}},
      {"CR LF", "C:\\a.jpg\r\nC:\\b.bmp\r\n", {"C:\\a.jpg", "C:\\b.bmp"}},
      {"LF only", "C:\\a.jpg\nC:\\b.bmp\n", {"C:\\a.jpg", "C:\\b.bmp"}},
      {"CR only", "C:\\a.jpg\rC:\\b.bmp\r", {"C:\\a.jpg", "C:\\b.bmp"}},
      {"no final line end", "a\r\nb", {"a", "b"}},
      {"LF CR is two line ends", "a\n\rb", {"a", "", "b"}},
      {"mixed", "a\r\n\nb\rc\r\n\r\n", {"a", "", "b", "c", ""}},
      {"path, empty line, same path", "p\r\n\r\np\r\n", {"p", "", "p"}},
      {"spaces are kept", "  a b \r\n\t\r\n", {"  a b ", "\t"}},
      {"a zero byte ends the text", "a\r\nb\0c\r\nd\r\n"s, {"a", "b"}},
      {"starts with a zero byte", "\0a\r\n"s, {}},
      {"only a line end", "\r\n", {""}},
      {"a lone CR at the end", "a\r", {"a"}},
      {"1251 bytes untouched", "C:\\\xCE\xE1\xEE\xE8.jpg\r\n", {"C:\\\xCE\xE1\xEE\xE8.jpg"}},
  };
  for (const Case& c : cases) EXPECT_EQ(list_text::Parse(c.text), c.want) << c.name;
}

TEST(ListText, WritesCrLfAfterEveryEntryAndReadsItBack) {
  // No entries give no bytes at all, which keeps an empty list distinct from one empty entry,
  // written as a lone CR LF.
  EXPECT_EQ(list_text::Format({}), "");
  EXPECT_EQ(list_text::Format({"a", "", "b"}), "a\r\n\r\nb\r\n");
  Lines entries = {"C:\\Фото\\море.jpg", "", "  spaced  ", "D:\\x.html", "\t"};
  EXPECT_EQ(list_text::Parse(list_text::Format(entries)), entries);
}
