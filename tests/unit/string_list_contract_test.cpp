// The list interface's contract on the plain vector the unit tests use.
#include "string_list_contract.h"
#include "vector_string_list.h"

namespace {
struct VectorMaker {
  VectorStringList list;
  WallpaperStrings& List() { return list; }
};
}  // namespace

INSTANTIATE_TYPED_TEST_SUITE_P(Vector, StringListContract, VectorMaker);
