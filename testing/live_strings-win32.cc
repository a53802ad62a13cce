#include "testing/live_strings.h"

#include <cstdio>
#include <cstdlib>

#include "platform/com.h"

namespace zapline {

namespace {

// Windows allocates BSTRs from the task allocator, so a malloc spy sees
// each one come and go. It counts every block of that allocator made
// while it watches: a leak of any of them is as much a leak.
class BlockCounter final : public IMallocSpy {
 public:
  long live() const { return live_; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IMallocSpy)) {
      *out = static_cast<IMallocSpy*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // Lives as long as the process.
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  // The allocator calls these under a lock of its own.
  SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T size) override { return size; }
  void* STDMETHODCALLTYPE PostAlloc(void* block) override {
    if (block) ++live_;
    return block;
  }
  void* STDMETHODCALLTYPE PreFree(void* block, BOOL spied) override {
    if (block && spied) --live_;
    return block;
  }
  void STDMETHODCALLTYPE PostFree(BOOL) override {}
  // Growing a block keeps it one block; reallocating null makes one, and
  // to size 0 frees one.
  SIZE_T STDMETHODCALLTYPE PreRealloc(void* block, SIZE_T size,
                                      void** request, BOOL spied) override {
    *request = block;
    realloc_makes_ = !block;
    realloc_frees_ = block && spied && size == 0;
    return size;
  }
  void* STDMETHODCALLTYPE PostRealloc(void* block, BOOL) override {
    if (realloc_makes_ && block) ++live_;
    if (realloc_frees_) --live_;
    return block;
  }
  void* STDMETHODCALLTYPE PreGetSize(void* block, BOOL) override {
    return block;
  }
  SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T size, BOOL) override {
    return size;
  }
  void* STDMETHODCALLTYPE PreDidAlloc(void* block, BOOL) override {
    return block;
  }
  int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int answer) override {
    return answer;
  }
  void STDMETHODCALLTYPE PreHeapMinimize() override {}
  void STDMETHODCALLTYPE PostHeapMinimize() override {}

 private:
  long live_ = 0;
  bool realloc_makes_ = false;
  bool realloc_frees_ = false;
};

BlockCounter& Counter() {
  static BlockCounter* counter = [] {
    // Freed strings otherwise wait in oleaut32's cache, never reaching the
    // allocator; SetOaNoCache (exported, not declared) turns it off.
    using NoCache = void(WINAPI*)();
    if (HMODULE oleaut = LoadLibraryA("oleaut32.dll")) {
      if (auto no_cache = reinterpret_cast<NoCache>(reinterpret_cast<void*>(
              GetProcAddress(oleaut, "SetOaNoCache"))))
        no_cache();
    }
    auto* made = new BlockCounter;
    const HRESULT hr = CoRegisterMallocSpy(made);
    if (FAILED(hr)) {
      std::fprintf(stderr, "CoRegisterMallocSpy failed (%lx): BSTRs cannot "
                   "be counted\n", static_cast<unsigned long>(hr));
      std::abort();
    }
    return made;
  }();
  return *counter;
}

}  // namespace

long LiveStrings() { return Counter().live(); }

}  // namespace zapline
