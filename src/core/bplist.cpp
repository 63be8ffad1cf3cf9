// bplist00: objects, an offset table, and a 32-byte trailer that says where
// the table is, how wide its entries and the references are, and which
// object is the top one.
#include "core/bplist.h"

#include <cstring>

#include "core/utf16.h"

namespace bplist {

std::optional<double> Value::Number() const {
  if (kind == Kind::kInt) return static_cast<double>(integer);
  if (kind == Kind::kReal) return real;
  return std::nullopt;
}

const Value* Value::Get(const std::string& key) const {
  if (kind != Kind::kDict) return nullptr;
  const auto it = dict.find(key);
  return it == dict.end() ? nullptr : &it->second;
}

namespace {

// Deeper than any schedule nests; a deeper list is taken for a damaged one.
constexpr int kMaxDepth = 8;
// More objects in one container than any schedule has.
constexpr uint64_t kMaxCount = 1 << 16;
// Objects read in all: references may share objects, and a list of a few
// hundred bytes could otherwise ask for billions of reads.
constexpr uint64_t kMaxReads = 1 << 16;

class Reader {
 public:
  explicit Reader(std::string_view data) : data_(data) {}

  std::optional<Value> Top() {
    if (data_.size() < 8 + 32 || data_.substr(0, 8) != "bplist00") return std::nullopt;
    const size_t t = data_.size() - 32;
    offset_size_ = Byte(t + 6);
    ref_size_ = Byte(t + 7);
    count_ = Unsigned(t + 8, 8);
    const uint64_t top = Unsigned(t + 16, 8), table = Unsigned(t + 24, 8);
    if (offset_size_ < 1 || offset_size_ > 8 || ref_size_ < 1 || ref_size_ > 8 || count_ == 0 ||
        top >= count_ || table < 8 || table > t || (t - table) / offset_size_ < count_)
      return std::nullopt;
    table_ = table;
    Value v;
    if (!Object(top, 0, v)) return std::nullopt;
    return v;
  }

 private:
  uint8_t Byte(size_t at) const { return static_cast<uint8_t>(data_[at]); }
  uint64_t Unsigned(size_t at, size_t n) const {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v = v << 8 | Byte(at + i);
    return v;
  }
  // Where object `ref` starts, or nothing past the objects.
  std::optional<size_t> Offset(uint64_t ref) const {
    if (ref >= count_) return std::nullopt;
    const uint64_t at = Unsigned(table_ + ref * offset_size_, offset_size_);
    if (at < 8 || at >= table_) return std::nullopt;
    return static_cast<size_t>(at);
  }
  bool Fits(size_t at, uint64_t n) const { return at <= table_ && n <= table_ - at; }

  // A container's or a string's length: the low nibble, or an integer after it.
  bool Length(size_t& at, uint8_t marker, uint64_t& n) const {
    n = marker & 0x0F;
    ++at;
    if (n != 0x0F) return true;
    if (!Fits(at, 1) || (Byte(at) & 0xF0) != 0x10) return false;
    const size_t width = size_t{1} << (Byte(at) & 0x0F);
    if (width > 8 || !Fits(at + 1, width)) return false;
    n = Unsigned(at + 1, width);
    at += 1 + width;
    return true;
  }

  bool Object(uint64_t ref, int depth, Value& v) {
    const std::optional<size_t> start = Offset(ref);
    if (!start || depth > kMaxDepth || ++reads_ > kMaxReads) return false;
    size_t at = *start;
    const uint8_t marker = Byte(at);
    switch (marker >> 4) {
      case 0x0:
        if (marker == 0x08 || marker == 0x09) {
          v.kind = Value::Kind::kBool;
          v.boolean = marker == 0x09;
          return true;
        }
        return marker == 0x00;
      case 0x1: {
        const size_t width = size_t{1} << (marker & 0x0F);
        if (width > 8 || !Fits(at + 1, width)) return false;
        v.kind = Value::Kind::kInt;
        v.integer = static_cast<int64_t>(Unsigned(at + 1, width));
        return true;
      }
      case 0x2: {
        const size_t width = size_t{1} << (marker & 0x0F);
        if ((width != 4 && width != 8) || !Fits(at + 1, width)) return false;
        const uint64_t bits = Unsigned(at + 1, width);
        v.kind = Value::Kind::kReal;
        if (width == 4) {
          float f;
          const auto b = static_cast<uint32_t>(bits);
          std::memcpy(&f, &b, 4);
          v.real = f;
        } else {
          std::memcpy(&v.real, &bits, 8);
        }
        return true;
      }
      case 0x5:
      case 0x6: {
        uint64_t n = 0;
        if (!Length(at, marker, n)) return false;
        const bool wide = (marker >> 4) == 0x6;
        if (n > kMaxCount || !Fits(at, wide ? n * 2 : n)) return false;
        v.kind = Value::Kind::kString;
        if (!wide) {
          v.string.assign(data_.substr(at, n));
        } else {
          std::u16string units(n, u'\0');
          for (uint64_t i = 0; i < n; ++i)
            units[i] = static_cast<char16_t>(Unsigned(at + 2 * i, 2));
          v.string = utf16::ToUtf8(units);
        }
        return true;
      }
      case 0xA:
      case 0xD: {
        uint64_t n = 0;
        if (!Length(at, marker, n)) return false;
        const bool dict = (marker >> 4) == 0xD;
        if (n > kMaxCount || !Fits(at, n * ref_size_ * (dict ? 2 : 1))) return false;
        auto ref_at = [&](uint64_t i) { return Unsigned(at + i * ref_size_, ref_size_); };
        if (!dict) {
          v.kind = Value::Kind::kArray;
          v.array.resize(n);
          for (uint64_t i = 0; i < n; ++i)
            if (!Object(ref_at(i), depth + 1, v.array[i])) return false;
          return true;
        }
        v.kind = Value::Kind::kDict;
        for (uint64_t i = 0; i < n; ++i) {
          Value key, value;
          if (!Object(ref_at(i), depth + 1, key) || key.kind != Value::Kind::kString ||
              !Object(ref_at(n + i), depth + 1, value))
            return false;
          v.dict[key.string] = std::move(value);
        }
        return true;
      }
      default:
        return false;  // dates, data, sets, UIDs: nothing a schedule holds
    }
  }

  std::string_view data_;
  size_t offset_size_ = 0, ref_size_ = 0, table_ = 0;
  uint64_t count_ = 0, reads_ = 0;
};

}  // namespace

std::optional<Value> Parse(std::string_view data) {
  return Reader(data).Top();
}

}  // namespace bplist
