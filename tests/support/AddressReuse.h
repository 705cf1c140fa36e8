#pragma once
// Tests of what happens when the allocator puts a new object at a destroyed one's address. The
// address sanitizer holds freed memory back for a while (so that a use after free is caught), and
// would never give the address back within such a test: this hands what is held back to the
// allocator. Elsewhere it does nothing.
//
//     scene.Destroy(old);
//     scene.FlushDestroyed();
//     knit_test::LetFreedAddressesBeReused();

#if defined(__SANITIZE_ADDRESS__)
extern "C" void __sanitizer_purge_allocator();
#endif

namespace knit_test {

inline void LetFreedAddressesBeReused() {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_purge_allocator();
#endif
}

}  // namespace knit_test
