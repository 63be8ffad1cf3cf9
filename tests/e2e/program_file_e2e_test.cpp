// What Windows reads from the program's file before it runs a line of it: the
// systems the manifest declares, its settings, the version resource's
// copyright, and an import table that Windows 7 can satisfy.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "process_util.h"
#include "test_util.h"

namespace {

// Functions that came after Windows 7 (some backported by an update that not
// every Windows 7 has): imported, any one of them stops the program before it
// starts there, so the program looks them up when it needs them.
const char* const kNewerThanWindows7[] = {
    // DPI (8.1 and 10)
    "SetThreadDpiAwarenessContext",
    "GetThreadDpiAwarenessContext",
    "SetProcessDpiAwarenessContext",
    "GetWindowDpiAwarenessContext",
    "GetAwarenessFromDpiAwarenessContext",
    "AreDpiAwarenessContextsEqual",
    "GetDpiFromDpiAwarenessContext",
    "SetThreadDpiHostingBehavior",
    "GetDpiForWindow",
    "GetDpiForSystem",
    "GetDpiForMonitor",
    "SetProcessDpiAwareness",
    "GetProcessDpiAwareness",
    "GetSystemMetricsForDpi",
    "SystemParametersInfoForDpi",
    "AdjustWindowRectExForDpi",
    "EnableNonClientDpiScaling",
    "LogicalToPhysicalPointForPerMonitorDPI",
    "PhysicalToLogicalPointForPerMonitorDPI",
    // Libraries (8, or Windows 7 with KB2533623)
    "SetDefaultDllDirectories",
    "AddDllDirectory",
    "RemoveDllDirectory",
    // Files, time, threads, memory (8 and later)
    "CreateFile2",
    "CopyFile2",
    "GetSystemTimePreciseAsFileTime",
    "GetOverlappedResultEx",
    "WaitOnAddress",
    "WakeByAddressSingle",
    "WakeByAddressAll",
    "InitializeSynchronizationBarrier",
    "EnterSynchronizationBarrier",
    "SetThreadDescription",
    "GetThreadDescription",
    "PrefetchVirtualMemory",
    "DiscardVirtualMemory",
    "OfferVirtualMemory",
    "VirtualAlloc2",
    "MapViewOfFile3",
    "SetCoalescableTimer",
    "GetFirmwareType",
    // Paths (8)
    "PathCchCombine",
    "PathCchCombineEx",
    "PathCchCanonicalize",
    "PathCchCanonicalizeEx",
    "PathCchAppend",
    "PathCchAppendEx",
    "PathAllocCombine",
    "PathAllocCanonicalize",
    // Pointer input and packages (8)
    "GetPointerType",
    "GetPointerInfo",
    "EnableMouseInPointer",
    "GetCurrentPackageFullName",
    "GetCurrentPackageFamilyName",
    "RoInitialize",
    "WindowsCreateString",
};

// Binary mode keeps the bytes as they are, which the offsets in a PE file depend on. A file that
// can't be opened reads as an empty string.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The names a PE file imports, "library!function", read from its import
// table as the loader reads it.
std::vector<std::string> Imports(const std::string& image) {
  std::vector<std::string> names;
  // Compares by subtraction, so that a huge offset can't wrap round: in an image of 100 bytes, 8
  // bytes at 96 fail because only 4 are left.
  auto at = [&](size_t offset, size_t n) {
    return offset <= image.size() && n <= image.size() - offset;
  };
  if (!at(0, sizeof(IMAGE_DOS_HEADER))) return names;
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image.data());
  const size_t nt = static_cast<size_t>(dos->e_lfanew);
  if (!at(nt, sizeof(IMAGE_NT_HEADERS32))) return names;
  const auto* file = reinterpret_cast<const IMAGE_FILE_HEADER*>(image.data() + nt + 4);
  const size_t optional = nt + 4 + sizeof(IMAGE_FILE_HEADER);
  // Besides the place of the import directory, this decides the size of a thunk and which bit
  // marks an ordinal.
  const bool wide =
      *reinterpret_cast<const WORD*>(image.data() + optional) == IMAGE_NT_OPTIONAL_HDR64_MAGIC;
  const IMAGE_DATA_DIRECTORY directory =
      wide ? reinterpret_cast<const IMAGE_OPTIONAL_HEADER64*>(image.data() + optional)
                 ->DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT]
           : reinterpret_cast<const IMAGE_OPTIONAL_HEADER32*>(image.data() + optional)
                 ->DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  // The section table follows the optional header at the size the file itself states, not at the
  // size of a structure.
  const auto* sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(image.data() + optional +
                                                                       file->SizeOfOptionalHeader);
  // Where an address of the loaded image lies in the file.
  auto offset_of = [&](DWORD rva) -> size_t {
    for (WORD i = 0; i < file->NumberOfSections; ++i) {
      const IMAGE_SECTION_HEADER& s = sections[i];
      // Only addresses backed by bytes in the file count. For a section at 0x3000 with 0x400 bytes
      // of data at 0xA00, 0x3120 gives 0xB20, while 0x3400 lies outside it.
      if (rva >= s.VirtualAddress && rva < s.VirtualAddress + s.SizeOfRawData)
        return rva - s.VirtualAddress + s.PointerToRawData;
    }
    return image.size();
  };
  auto text = [&](DWORD rva) {
    const size_t o = offset_of(rva);
    // The string's own terminating null stops the copy even where a name runs to the end of the
    // image.
    return o < image.size() ? std::string(image.c_str() + o) : std::string();
  };
  for (size_t d = offset_of(directory.VirtualAddress); at(d, sizeof(IMAGE_IMPORT_DESCRIPTOR));
       d += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
    const auto* import = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(image.data() + d);
    if (!import->Name) break;
    const std::string library = text(import->Name);
    // OriginalFirstThunk leads to the table of names. Some linkers leave it zero, and then
    // FirstThunk's table holds the same entries in the file.
    const DWORD thunks =
        import->OriginalFirstThunk ? import->OriginalFirstThunk : import->FirstThunk;
    const size_t step = wide ? 8 : 4;
    for (size_t t = offset_of(thunks); at(t, step); t += step) {
      // Starts at zero because a 32-bit image fills only the low 4 bytes; the upper half must be
      // clear for the tests below.
      uint64_t thunk = 0;
      std::memcpy(&thunk, image.data() + t, step);
      if (!thunk) break;
      const uint64_t by_ordinal = wide ? IMAGE_ORDINAL_FLAG64 : IMAGE_ORDINAL_FLAG32;
      // An import by ordinal carries a number instead of the address of a name, so there is
      // nothing to list.
      if (thunk & by_ordinal) continue;
      // The name comes after a 2-byte hint: a thunk of 0x5010 has its text at 0x5012.
      names.push_back(library + "!" + text(static_cast<DWORD>(thunk) + 2));
    }
  }
  return names;
}

std::string VersionString(const std::string& exe, const char* name) {
  DWORD ignored = 0;
  std::vector<char> block(GetFileVersionInfoSizeA(exe.c_str(), &ignored));
  if (block.empty() ||
      !GetFileVersionInfoA(exe.c_str(), 0, static_cast<DWORD>(block.size()), block.data()))
    return "<none>";
  char* value = nullptr;
  UINT length = 0;
  // The string is looked up in this one table only; the same name under another language or code
  // page is not found.
  const std::string key = std::string("\\StringFileInfo\\041904E3\\") + name;
  if (!VerQueryValueA(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length))
    return "<none>";
  // The length counts the terminating null: "Veldmuro" comes back as 9 and 8 characters are kept.
  // The text lies inside `block`, so it is copied out before that goes.
  return std::string(value, length ? length - 1 : 0);
}

}  // namespace

TEST(ProgramFileE2E, TheManifestAndTheVersionSayWhatWindowsExpects) {
  const std::string exe = testutil::EnvPath("VELD_PRODUCT");
  ASSERT_FALSE(exe.empty());
  // Mapped as data, the program is only read: none of its code runs and its imports are not
  // loaded.
  HMODULE data = LoadLibraryExA(exe.c_str(), nullptr,
                                LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  ASSERT_TRUE(data);
  HRSRC found = FindResourceA(data, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  ASSERT_TRUE(found) << "a manifest";
  // Copied with its size, since a resource need not end in a null, and before FreeLibrary, which
  // takes the mapped bytes away.
  const std::string manifest(static_cast<const char*>(LockResource(LoadResource(data, found))),
                             SizeofResource(data, found));
  FreeLibrary(data);
  // Windows 7, 8, 8.1, and 10 and 11.
  for (const char* id :
       {"{35138b9a-5d96-4fbd-8e2d-a2440225f93a}", "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}",
        "{1f676c76-80e1-4239-95bb-83d0f6d0da78}", "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
    EXPECT_NE(manifest.find(std::string("<supportedOS Id=\"") + id + "\"/>"), std::string::npos)
        << id;
  // These searches match the manifest's text exactly, so a change of spacing or of attribute order
  // fails them even where the meaning stays the same.
  EXPECT_NE(manifest.find("<longPathAware "
                          "xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true<"),
            std::string::npos);
  EXPECT_NE(manifest.find("<dpiAware "
                          "xmlns=\"http://schemas.microsoft.com/SMI/2005/WindowsSettings\">false<"),
            std::string::npos)
      << "the window is drawn at 96 dpi and the system scales it";
  // With this level Windows starts the program with the rights of whoever starts it, and asks for
  // no elevation.
  EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);

  // The copyright is the licence's own line.
  std::string licence_line;
  std::istringstream licence(ReadAll(testutil::EnvPath("VELD_LICENSE")));
  // rfind with position 0 tests only the start of the line. The file is read in binary, so a line
  // ending in CR LF would keep its CR and differ from the resource.
  for (std::string line; std::getline(licence, line);)
    if (line.rfind("Copyright ", 0) == 0) {
      licence_line = line;
      break;
    }
  // Stops here if the file is missing or has no such line, before an empty string is compared.
  ASSERT_FALSE(licence_line.empty());
  EXPECT_EQ(VersionString(exe, "LegalCopyright"), licence_line);
  EXPECT_EQ(VersionString(exe, "ProductName"), "Veldmuro");
}

TEST(ProgramFileE2E, NothingNewerThanWindows7IsImported) {
  const std::vector<std::string> imports = Imports(ReadAll(testutil::EnvPath("VELD_PRODUCT")));
  // An image that can't be read gives an empty list, and the loop below would then pass without
  // checking a single name.
  ASSERT_GT(imports.size(), 100u) << "the import table as read";
  // One import the program is sure to have shows that both halves, library and function, were read
  // correctly. The comparison is case-sensitive.
  EXPECT_NE(std::find(imports.begin(), imports.end(), "USER32.dll!CreateWindowExW"), imports.end());
  const std::set<std::string> newer(std::begin(kNewerThanWindows7), std::end(kNewerThanWindows7));
  // Only the part after "!" is looked up, so a newer function is found whichever library it is
  // imported from: "USER32.dll!GetDpiForWindow" is checked as "GetDpiForWindow".
  for (const std::string& name : imports)
    EXPECT_EQ(newer.count(name.substr(name.find('!') + 1)), 0u) << name << " is imported";
}
