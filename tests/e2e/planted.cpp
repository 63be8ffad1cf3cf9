/*
 * Finds the library names a program could take from its own folder, plants a marker library there
 * under each, and later tells which of them ran. The names come from the program's import table,
 * less the known ones, plus a fixed list of libraries loaded later by name. Beside must come
 * before the program is run and Ran after it, on the paths Beside returned. The Wine overrides
 * live in the user's registry and outlast the process, so Forget has to follow with the same
 * program name.
 */
#include "planted.h"

#include <algorithm>
#include <cctype>

#include "process_util.h"
#include "test_util.h"
#include "platform/win.h"

namespace planted {

namespace {
// The step through unsigned char matters: std::tolower is undefined for the negative values a
// plain char can hold.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Loaded by name, after start-up, by the system's own libraries or a program.
// (Not version.dll: Wine's own user32 imports it at load time, before any
// program can restrict the search, which Windows' user32 does not.)
constexpr const char* kLoadedLater[] = {
    "uxtheme.dll", "dwmapi.dll",   "userenv.dll",  "cryptbase.dll", "propsys.dll",
    "apphelp.dll", "oleacc.dll",   "ntmarta.dll",  "profapi.dll",   "textshaping.dll",
    "msimg32.dll", "wtsapi32.dll", "riched20.dll", "shfolder.dll"};

// Only the file name counts, so "C:\\a\\setup.exe" and "D:\\setup.exe" share one key. Without a
// separator, npos + 1 wraps to 0 and the whole string is the name.
std::string OverridesKey(const std::string& program) {
  const std::string name = program.substr(program.find_last_of("\\/") + 1);
  return "Software\\Wine\\AppDefaults\\" + name + "\\DllOverrides";
}
}  // namespace

std::vector<std::string> Imports(const std::string& program) {
  const std::string pe = testutil::ReadBytes(program);
  auto at = [&](size_t offset, size_t size) -> const char* {
    return offset + size <= pe.size() ? pe.data() + offset : nullptr;
  };
  std::vector<std::string> names;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(at(0, sizeof(IMAGE_DOS_HEADER)));
  if (!dos) return names;
  const size_t nt = static_cast<size_t>(dos->e_lfanew);
  // The 4 bytes skipped are the PE signature, which stands before the file header.
  const auto* file =
      reinterpret_cast<const IMAGE_FILE_HEADER*>(at(nt + 4, sizeof(IMAGE_FILE_HEADER)));
  if (!file) return names;
  const size_t optional = nt + 4 + sizeof(IMAGE_FILE_HEADER);
  const auto* magic = reinterpret_cast<const WORD*>(at(optional, 2));
  if (!magic) return names;
  const IMAGE_DATA_DIRECTORY* imports = nullptr;
  // The 32-bit and 64-bit optional headers differ in size ahead of the data directories, so the
  // magic has to choose the layout first.
  if (*magic == IMAGE_NT_OPTIONAL_HDR64_MAGIC)
    imports = &reinterpret_cast<const IMAGE_OPTIONAL_HEADER64*>(
                   at(optional, sizeof(IMAGE_OPTIONAL_HEADER64)))
                   ->DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  else
    imports = &reinterpret_cast<const IMAGE_OPTIONAL_HEADER32*>(
                   at(optional, sizeof(IMAGE_OPTIONAL_HEADER32)))
                   ->DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  const auto* sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
      at(optional + file->SizeOfOptionalHeader,
         sizeof(IMAGE_SECTION_HEADER) * file->NumberOfSections));
  if (!sections) return names;
  // Turns an address of the loaded image into a file offset: with a section at 0x2000 whose data
  // starts at 0x800 in the file, 0x2010 becomes 0x810. An address in no section gives the file's
  // size, which ends the walk below.
  auto offset_of = [&](DWORD rva) -> size_t {
    for (WORD i = 0; i < file->NumberOfSections; ++i) {
      const IMAGE_SECTION_HEADER& s = sections[i];
      if (rva >= s.VirtualAddress &&
          rva < s.VirtualAddress + std::max(s.Misc.VirtualSize, s.SizeOfRawData))
        return rva - s.VirtualAddress + s.PointerToRawData;
    }
    return pe.size();
  };
  for (size_t d = offset_of(imports->VirtualAddress);; d += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    const auto* entry =
        reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(at(d, sizeof(IMAGE_IMPORT_DESCRIPTOR)));
    // A descriptor without a name closes the table; a null entry means that the table is absent or
    // cut short.
    if (!entry || entry->Name == 0) break;
    const size_t name = offset_of(entry->Name);
    if (name >= pe.size()) break;
    names.emplace_back(pe.c_str() + name);
  }
  return names;
}

bool Known(const std::string& library) {
  // What Windows 7 and Windows 10 both list as KnownDLLs, and ntdll.
  static const char* const kKnown[] = {
      "advapi32.dll", "clbcatq.dll",  "comdlg32.dll", "difxapi.dll", "gdi32.dll",    "imagehlp.dll",
      "imm32.dll",    "kernel32.dll", "msctf.dll",    "msvcrt.dll",  "normaliz.dll", "nsi.dll",
      "ole32.dll",    "oleaut32.dll", "psapi.dll",    "rpcrt4.dll",  "sechost.dll",  "setupapi.dll",
      "shell32.dll",  "shlwapi.dll",  "user32.dll",   "wldap32.dll", "ws2_32.dll",   "ntdll.dll"};
  const std::string name = Lower(library);
  return std::find_if(std::begin(kKnown), std::end(kKnown),
                      [&](const char* k) { return name == k; }) != std::end(kKnown);
}

std::vector<std::string> Beside(const std::string& folder, const std::string& program) {
  const std::string library = testutil::ReadBytes(testutil::EnvPath("VELD_PLANTED"));
  std::vector<std::string> names;
  // Lower case here, because the searches below compare with lower-case names.
  for (const std::string& name : Imports(program))
    if (!Known(name)) names.push_back(Lower(name));
  // Wine's common controls (version 6, which a program's manifest asks for)
  // load uxtheme by name as they start, before any code of the program runs
  // and so before it can restrict the search; Windows' do not.
  const bool wines_theming = std::find(names.begin(), names.end(), "comctl32.dll") != names.end();
  for (const char* name : kLoadedLater)
    if (std::find(names.begin(), names.end(), name) == names.end() &&
        !(wines_theming && std::string(name) == "uxtheme.dll"))
      names.push_back(name);
  // If the key can't be opened it stays null: the files are still planted and only the overrides
  // are left out.
  HKEY key = nullptr;
  RegCreateKeyExA(HKEY_CURRENT_USER, OverridesKey(program).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                  nullptr, &key, nullptr);
  std::vector<std::string> marks;
  for (const std::string& name : names) {
    testutil::WriteBytes(folder + "\\" + name, library);
    marks.push_back(folder + "\\" + name + ".ran");
    // Wine names an override without the extension: "uxtheme.dll" is set as "uxtheme".
    const std::string stem = name.substr(0, name.rfind('.'));
    // An array, not a pointer, so that sizeof gives 14 characters and the terminating null, 15
    // bytes, as REG_SZ data should have.
    static const char kNativeFirst[] = "native,builtin";
    if (key)
      RegSetValueExA(key, stem.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(kNativeFirst),
                     sizeof kNativeFirst);
  }
  if (key) RegCloseKey(key);
  return marks;
}

std::vector<std::string> Ran(const std::vector<std::string>& marks) {
  std::vector<std::string> ran;
  for (const std::string& m : marks)
    if (testutil::Exists(m)) ran.push_back(m);
  return ran;
}

// Cuts "\\DllOverrides" off, so the program's whole AppDefaults key goes, with anything else set
// under it.
void Forget(const std::string& program) {
  const std::string key = OverridesKey(program);
  RegDeleteTreeA(HKEY_CURRENT_USER, key.substr(0, key.rfind('\\')).c_str());
}

}  // namespace planted
