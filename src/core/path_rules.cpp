#include "core/path_rules.h"

#include <vector>

namespace paths {

namespace {
bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}
bool HasDrive(std::string_view p) {
  const auto c = static_cast<unsigned char>(p.size() > 1 ? p[0] : 0);
  // Setting bit 0x20 folds the letter case: 'C' (0x43) becomes 'c' (0x63), so one range test
  // serves both.
  return p.size() > 1 && p[1] == ':' && ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}
bool IsUnc(std::string_view p) {
  return p.size() > 1 && IsSeparator(p[0]) && IsSeparator(p[1]);
}

// The prefix that ".." never climbs above: "X:\" or "\\server\share\".
size_t RootLength(std::string_view p) {
  // "C:\a" gives 3 and "C:a" gives 2: without the separator the root is the drive alone.
  if (HasDrive(p)) return p.size() > 2 && IsSeparator(p[2]) ? 3 : 2;
  if (!IsUnc(p)) return IsSeparator(p.empty() ? 0 : p[0]) ? 1 : 0;
  size_t at = 2;
  // Takes the server, then the share, each with the separator after it: in "\\srv\pics\a" `at`
  // goes from 2 to 6 to 11.
  for (int part = 0; part < 2 && at < p.size(); ++part) {
    while (at < p.size() && !IsSeparator(p[at])) ++at;
    if (at < p.size()) ++at;
  }
  return at;
}
}  // namespace

std::string PlainForm(std::string_view path) {
  if (path.substr(0, 8) == "\\\\?\\UNC\\") return "\\\\" + std::string(path.substr(8));
  if (path.substr(0, 4) == "\\\\?\\" && HasDrive(path.substr(4)))
    return std::string(path.substr(4));
  return std::string(path);
}

bool NamesDevice(std::string_view path) {
  if (path.substr(0, 4) == "\\\\.\\") return true;
  // The colon counts as a separator too, so "C:nul" is judged by "nul".
  const size_t slash = path.find_last_of("\\/:");
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Cut at the first dot, not the last, and before the blanks go: "Com1 .jpg" becomes "Com1 " and
  // then "Com1".
  name = name.substr(0, name.find('.'));
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  std::string upper(name);
  for (char& c : upper)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  for (const char* device : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
    if (upper == device) return true;
  return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
         upper[3] >= '1' && upper[3] <= '9';
}

std::string VolumeRoot(std::string_view path) {
  if (path.substr(0, 4) == "\\\\?\\") {
    const std::string plain = PlainForm(path);
    // A form PlainForm leaves alone has neither drive nor share; stopping here also keeps the call
    // from repeating itself without end.
    return plain.substr(0, 4) == "\\\\?\\" ? std::string() : VolumeRoot(plain);
  }
  if (HasDrive(path)) return std::string(path.substr(0, 2)) + "\\";
  if (!IsUnc(path) || path.substr(0, 4) == "\\\\?\\" || path.substr(0, 4) == "\\\\.\\") return {};
  std::string root(path.substr(0, RootLength(path)));
  // A server without a share is no volume.
  size_t sep = 2;
  while (sep < root.size() && !IsSeparator(root[sep])) ++sep;
  if (sep == 2 || sep + 1 >= root.size()) return {};
  if (!IsSeparator(root.back())) root += '\\';
  for (char& c : root)
    if (c == '/') c = '\\';
  return root;
}

std::string Resolve(std::string_view entry, std::string_view base) {
  if (entry.substr(0, 4) == "\\\\?\\") return std::string(entry);
  std::string full;
  if (HasDrive(entry) || IsUnc(entry)) {
    full = entry;
  } else if (!entry.empty() && IsSeparator(entry[0])) {
    std::string root = VolumeRoot(base);
    if (root.empty()) return std::string(entry);
    // The entry brings its own leading separator: "C:\" and "\pics" make "C:\pics".
    root.pop_back();
    full = root + std::string(entry);
  } else {
    if (base.empty()) return std::string(entry);
    full = std::string(base);
    if (!IsSeparator(full.back())) full += '\\';
    full += entry;
  }
  // "X:name" is relative to that drive's own current folder: left as it is.
  if (HasDrive(full) && (full.size() < 3 || !IsSeparator(full[2]))) return full;
  const size_t root = RootLength(full);
  // These are views into `full`, which must not change until `out` is built.
  std::vector<std::string_view> names;
  const std::string_view rest = std::string_view(full).substr(root);
  size_t at = 0;
  while (at <= rest.size()) {
    size_t end = at;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string_view name = rest.substr(at, end - at);
    if (name == "..") {
      // With no name left to drop, ".." does nothing: "C:\..\a" gives "C:\a".
      if (!names.empty()) names.pop_back();
    } else if (!name.empty() && name != ".") {
      names.push_back(name);
    }
    at = end + 1;
  }
  std::string out = full.substr(0, root);
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) out += '\\';
    out += names[i];
  }
  while (out.size() > root && (out.back() == '.' || out.back() == ' ')) out.pop_back();
  return out;
}

}  // namespace paths
