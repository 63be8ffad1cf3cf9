/*
 * Turns the program's arguments into a checked Command, and a Command into one string and back.
 * Parse and Unpack only cut up their input; both hand a name and the paths after it to Build, so
 * the same rules on verbs and path counts hold on either side. Pack writes the name and then each
 * path behind a line feed, which is where Unpack cuts.
 */
#include "core/command_line.h"

#include <algorithm>
#include <array>
#include <utility>

namespace command {

namespace {

// kNone, kUsage and kWrong have no entry here, so NameOf gives null for them. Pack spells kUsage
// itself and turns the other two into an empty string.
constexpr std::array<std::pair<const wchar_t*, Verb>, 10> kVerbs = {{
    {L"next", Verb::kNext},
    {L"prev", Verb::kPrev},
    {L"start", Verb::kStart},
    {L"stop", Verb::kStop},
    {L"refresh", Verb::kRefresh},
    {L"add", Verb::kAdd},
    {L"set", Verb::kSet},
    {L"show", Verb::kShow},
    {L"options", Verb::kOptions},
    {L"exit", Verb::kExit},
}};

std::wstring Lower(std::wstring_view s) {
  std::wstring out(s);
  // Only A to Z change, which is enough to match the ASCII names in kVerbs and does not depend on
  // the locale.
  for (wchar_t& c : out)
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
  return out;
}

Verb VerbOf(std::wstring_view name) {
  const std::wstring lower = Lower(name);
  for (const auto& [text, verb] : kVerbs)
    if (lower == text) return verb;
  return Verb::kWrong;
}

const wchar_t* NameOf(Verb verb) {
  for (const auto& [text, v] : kVerbs)
    if (v == verb) return text;
  return nullptr;
}

// The verb and the paths after it, the switch's mark already taken off.
Command Build(std::wstring_view name, std::vector<std::wstring> rest) {
  Command c;
  c.verb = name == L"?" ? Verb::kUsage : VerbOf(name);
  // The number of paths must lie from least to most: one or more for kAdd, exactly one for kSet,
  // none for the others. "/next x" is therefore kWrong; the extra path is not quietly dropped.
  const size_t least = c.verb == Verb::kAdd || c.verb == Verb::kSet ? 1 : 0;
  const size_t most = c.verb == Verb::kAdd ? rest.size() : least;
  const bool empty_path =
      std::any_of(rest.begin(), rest.end(), [](const std::wstring& p) { return p.empty(); });
  if (rest.size() < least || rest.size() > most || empty_path) return {Verb::kWrong, {}};
  c.paths = std::move(rest);
  return c;
}

}  // namespace

Command Parse(const std::vector<std::wstring>& args) {
  if (args.empty()) return {};
  const std::wstring& first = args.front();
  if (first.size() < 2 || (first[0] != L'/' && first[0] != L'-')) return {};
  if (first[0] == L'/' && Lower(first) == L"/autorun") return {};
  return Build(std::wstring_view(first).substr(1),
               std::vector<std::wstring>(args.begin() + 1, args.end()));
}

std::wstring Pack(const Command& c) {
  const wchar_t* name = c.verb == Verb::kUsage ? L"?" : NameOf(c.verb);
  if (!name) return {};
  std::wstring out = name;
  for (const std::wstring& p : c.paths) {
    out += L'\n';
    out += p;
  }
  return out;
}

Command Unpack(std::wstring_view packed) {
  std::vector<std::wstring> parts;
  for (size_t from = 0;;) {
    // For the last part end is npos and substr stops at the end of the string. A trailing line
    // feed leaves an empty last part, which Build refuses as an empty path.
    const size_t end = packed.find(L'\n', from);
    parts.emplace_back(packed.substr(from, end - from));
    if (end == std::wstring_view::npos) break;
    from = end + 1;
  }
  const std::wstring name = std::move(parts.front());
  parts.erase(parts.begin());
  // Build would read "?" as kUsage, so it is stopped here: a packed kUsage comes back as kWrong.
  if (name.empty() || name == L"?") return {Verb::kWrong, {}};
  return Build(name, std::move(parts));
}

const char kUsage[] =
    "Команды для работающей программы:\r\n"
    "\r\n"
    "veldmuro.exe /next - следующие обои\r\n"
    "veldmuro.exe /prev - предыдущие обои\r\n"
    "veldmuro.exe /start - запустить автосмену обоев\r\n"
    "veldmuro.exe /stop - остановить автосмену обоев\r\n"
    "veldmuro.exe /refresh - поставить текущие обои ещё раз\r\n"
    "veldmuro.exe /add ПУТЬ... - добавить картинки и папки в список\r\n"
    "veldmuro.exe /set ПУТЬ - сделать картинку обоями (и добавить в список)\r\n"
    "veldmuro.exe /show - показать окно со списком\r\n"
    "veldmuro.exe /options - открыть окно дополнительных настроек\r\n"
    "veldmuro.exe /exit - сохранить настройки и выйти\r\n"
    "veldmuro.exe /? - эта справка\r\n"
    "\r\n"
    "Вместо \"/\" можно писать \"-\". Если программа не запущена, команда\r\n"
    "запускает её. Код завершения: 0 - сделано, 1 - ничего не сделано,\r\n"
    "2 - неверная команда.";

}  // namespace command
