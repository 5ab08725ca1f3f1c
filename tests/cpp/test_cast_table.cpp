// Structure of the generated descriptor and cast tables: sorted names, a self entry
// heading every list, converters that map null to null, and lists closed under
// inheritance (whoever converts to a base also converts to that base's bases).
#include "swigrun.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <string>

static int failures = 0;
#define CHECK(cond, ...)                  \
  do {                                    \
    if (!(cond)) {                        \
      std::printf("FAIL: " __VA_ARGS__);  \
      std::printf("\n");                  \
      ++failures;                         \
    }                                     \
  } while (0)

static std::set<std::string> sources_of(size_t i) {
  std::set<std::string> out;
  for (swig_cast_info *c = swig_cast_initial[i] + 1; c->type; ++c) out.insert(c->type->name);
  return out;
}

static long index_of(const char *name) {
  for (size_t i = 0; i < swig_type_count; ++i)
    if (std::strcmp(swig_type_initial[i]->name, name) == 0) return (long)i;
  return -1;
}

int main() {
  CHECK(swig_type_count > 0, "empty type table");
  for (size_t i = 0; i + 1 < swig_type_count; ++i)
    CHECK(std::strcmp(swig_type_initial[i]->name, swig_type_initial[i + 1]->name) < 0,
          "not sorted at %zu: %s", i, swig_type_initial[i]->name);
  for (size_t i = 0; i < swig_type_count; ++i) {
    swig_cast_info *self = swig_cast_initial[i];
    CHECK(self->type == swig_type_initial[i] && self->converter == nullptr,
          "self entry of %s", swig_type_initial[i]->name);
    for (swig_cast_info *c = self + 1; c->type; ++c) {
      CHECK(c->converter != nullptr, "cast %s -> %s without converter", c->type->name,
            swig_type_initial[i]->name);
      int newmem = 0;
      CHECK(c->converter(nullptr, &newmem) == nullptr && newmem == 0,
            "null not kept by %s -> %s", c->type->name, swig_type_initial[i]->name);
    }
  }
  // closure: S converts to T and T converts to U => S converts to U
  for (size_t t = 0; t < swig_type_count; ++t) {
    std::set<std::string> from_t = sources_of(t);
    for (size_t u = 0; u < swig_type_count; ++u) {
      std::set<std::string> from_u = sources_of(u);
      if (!from_u.count(swig_type_initial[t]->name)) continue;
      for (const std::string &s : from_t)
        CHECK(from_u.count(s), "%s -> %s missing (through %s)", s.c_str(),
              swig_type_initial[u]->name, swig_type_initial[t]->name);
    }
  }
  // the register-backed node reaches its ancestors through both branches
  long ifloat = index_of("_p_Corvantis__GenApi__IFloat");
  long ireg = index_of("_p_Corvantis__GenApi__IRegister");
  if (ifloat >= 0 && ireg >= 0) {
    CHECK(sources_of(ifloat).count("_p_Corvantis__GenApi__FloatRegNode"), "FloatRegNode -> IFloat");
    CHECK(sources_of(ireg).count("_p_Corvantis__GenApi__FloatRegNode"), "FloatRegNode -> IRegister");
  }
  // no relation between node pointers and node interfaces
  long inode = index_of("_p_Corvantis__GenApi__INode");
  if (inode >= 0) CHECK(!sources_of(inode).count("_p_Corvantis__GenApi__CNodePtr"), "CNodePtr -> INode");
  std::printf("%s (%zu types)\n", failures ? "FAILED" : "OK", swig_type_count);
  return failures ? 1 : 0;
}
