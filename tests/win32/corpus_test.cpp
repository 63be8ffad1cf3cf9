// The picture decoders' fuzz corpus through this build's decoders: a 32-bit
// build's arithmetic differs from the 64-bit one the fuzzer runs natively.
// Each file lies against unreadable pages on either side, so a read outside
// its bytes ends the run.
#include <gtest/gtest.h>

#include <cstring>

#include "process_util.h"
#include "test_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

// `bytes` placed so that they end (or begin) at an unreadable page.
class Fenced {
 public:
  Fenced(const std::string& bytes, bool at_end) {
    const size_t page = 4096, body = (bytes.size() + page - 1) / page * page + page;
    base_ = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, body + 2 * page, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
    DWORD old = 0;
    VirtualProtect(base_, page, PAGE_NOACCESS, &old);
    VirtualProtect(base_ + page + body, page, PAGE_NOACCESS, &old);
    data_ = at_end ? base_ + page + body - bytes.size() : base_ + page;
    std::memcpy(data_, bytes.data(), bytes.size());
  }
  ~Fenced() { VirtualFree(base_, 0, MEM_RELEASE); }
  Fenced(const Fenced&) = delete;
  Fenced& operator=(const Fenced&) = delete;
  const uint8_t* data() const { return data_; }

 private:
  uint8_t* base_ = nullptr;
  uint8_t* data_ = nullptr;
};

}  // namespace

TEST(PictureCorpus, EverySeedIsReadWithinItsOwnBytes) {
  const std::string folder = testutil::EnvPath("VELD_PICTURE_CORPUS");
  ASSERT_FALSE(folder.empty());
  WIN32_FIND_DATAA found;
  HANDLE find = FindFirstFileA((folder + "\\*").c_str(), &found);
  ASSERT_NE(find, INVALID_HANDLE_VALUE);
  int files = 0;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string bytes = testutil::ReadBytes(folder + "\\" + found.cFileName);
    SCOPED_TRACE(found.cFileName);
    for (bool at_end : {true, false}) {
      const Fenced fenced(bytes, at_end);
      LLVMFuzzerTestOneInput(fenced.data(), bytes.size());
    }
    ++files;
  } while (FindNextFileA(find, &found));
  FindClose(find);
  EXPECT_GT(files, 50);
}
