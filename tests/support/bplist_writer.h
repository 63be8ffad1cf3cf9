// Binary property lists for the tests, written as Apple's writer lays them
// out (objects, then the offset table, then the trailer), and the XMP packets
// that carry them in a dynamic desktop's HEIF file.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace fixtures {

struct Plist;
using PlistDict = std::vector<std::pair<std::string, Plist>>;
struct Plist {
  std::variant<int64_t, double, std::string, std::vector<Plist>, PlistDict> v;
  Plist(int i) : v(int64_t{i}) {}
  Plist(double d) : v(d) {}
  Plist(const char* s) : v(std::string(s)) {}
  Plist(std::vector<Plist> a) : v(std::move(a)) {}
  Plist(PlistDict d) : v(std::move(d)) {}
};

class PlistWriter {
 public:
  std::string Write(const Plist& top) {
    objects_.clear();
    Add(top);
    std::string out = "bplist00";
    std::vector<uint64_t> offsets;
    for (const std::string& o : objects_) offsets.push_back(out.size()), out += o;
    const uint64_t table = out.size();
    for (uint64_t o : offsets) Put(out, o, 2);
    std::string trailer(6, '\0');
    trailer += '\x02';  // offsets of two bytes
    trailer += '\x02';  // references of two bytes
    Put(trailer, objects_.size(), 8);
    Put(trailer, 0, 8);  // the top object is the first
    Put(trailer, table, 8);
    return out + trailer;
  }

 private:
  static void Put(std::string& s, uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) s += static_cast<char>(v >> (8 * i) & 0xFF);
  }
  static std::string Marker(int kind, size_t n) {
    std::string s;
    if (n < 15) return s += static_cast<char>(kind << 4 | n), s;
    s += static_cast<char>(kind << 4 | 0xF);
    s += '\x11';  // a two-byte integer follows
    Put(s, n, 2);
    return s;
  }
  // The object's reference; its children are added after it.
  uint64_t Add(const Plist& p) {
    const uint64_t ref = objects_.size();
    objects_.emplace_back();
    std::string o;
    if (auto* i = std::get_if<int64_t>(&p.v)) {
      o = "\x13";
      Put(o, static_cast<uint64_t>(*i), 8);
    } else if (auto* d = std::get_if<double>(&p.v)) {
      uint64_t bits;
      std::memcpy(&bits, d, 8);
      o = "\x23";
      Put(o, bits, 8);
    } else if (auto* s = std::get_if<std::string>(&p.v)) {
      o = Marker(0x5, s->size()) + *s;
    } else if (auto* a = std::get_if<std::vector<Plist>>(&p.v)) {
      std::vector<uint64_t> refs;
      for (const Plist& e : *a) refs.push_back(Add(e));
      o = Marker(0xA, refs.size());
      for (uint64_t r : refs) Put(o, r, 2);
    } else {
      const auto& dict = std::get<PlistDict>(p.v);
      std::vector<uint64_t> keys, values;
      for (const auto& [k, val] : dict) keys.push_back(Add(Plist(k.c_str())));
      for (const auto& [k, val] : dict) values.push_back(Add(val));
      o = Marker(0xD, dict.size());
      for (uint64_t r : keys) Put(o, r, 2);
      for (uint64_t r : values) Put(o, r, 2);
    }
    objects_[ref] = o;
    return ref;
  }
  std::vector<std::string> objects_;
};

inline std::string Base64(const std::string& bytes) {
  static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t v = static_cast<uint8_t>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<uint8_t>(bytes[i + 2]);
    out += k[v >> 18 & 63];
    out += k[v >> 12 & 63];
    out += i + 1 < bytes.size() ? k[v >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? k[v & 63] : '=';
  }
  return out;
}

// An XMP packet with `name` (h24, solar or apr) holding `plist`, as an
// attribute of the description or as an element inside it.
inline std::string DesktopXmp(const std::string& name, const std::string& plist, bool element) {
  const std::string value = Base64(plist);
  std::string d =
      "<rdf:Description rdf:about=\"\" "
      "xmlns:apple_desktop=\"http://ns.apple.com/namespace/1.0/\"";
  d += element ? ">\n   <apple_desktop:" + name + ">" + value + "</apple_desktop:" + name +
                     ">\n  </rdf:Description>"
               : "\n   apple_desktop:" + name + "=\"" + value + "\"/>";
  return "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\" x:xmptk=\"XMP Core 6.0.0\">\n"
         " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n  " +
         d + "\n </rdf:RDF>\n</x:xmpmeta>";
}

}  // namespace fixtures
