// What the allocator keeps resident once scenes and games are torn down: a
// soak of hours builds and drops both, and its memory must stay flat.
#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/bots/soak.h"
#include "engine/core/world.h"

namespace {

constexpr size_t kMiB = 1024 * 1024;

// Written to, so that its pages are resident, and kept from the optimiser.
void* touched(size_t bytes) {
    void* p = std::malloc(bytes);
    std::memset(p, 1, bytes);
    asm volatile("" : : "r"(p) : "memory");
    return p;
}

// AddressSanitizer brings an allocator of its own.
#if defined(__SANITIZE_ADDRESS__)
#define TOLVANE_OWN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TOLVANE_OWN_ALLOCATOR 1
#endif
#endif

bool glibcHeap() {
#if defined(__GLIBC__) && !defined(TOLVANE_OWN_ALLOCATOR)
    return true;
#else
    return false;
#endif
}

// Holds many blocks of the heap's own sizes, as a scene's objects do.
class Ballast : public eng::ComponentOf<Ballast> {
public:
    ~Ballast() override {
        for (void* b : blocks) std::free(b);
    }
    std::vector<void*> blocks;
};

}  // namespace

TEST(Memory, LargeBlocksKeepMapsOfTheirOwnAfterALargerOneIsFreed) {
    if (!glibcHeap()) GTEST_SKIP() << "another allocator";
    eng::World world;
    // As the physics pools of a run that ended: glibc would take its size as
    // the new limit and put the blocks below in the heap.
    std::free(touched(8 * kMiB));
    for (size_t size : {kMiB / 4, kMiB, 4 * kMiB}) {
        const size_t mappedBefore = mallinfo2().hblkhd;
        void* block = touched(size);
        EXPECT_GE(mallinfo2().hblkhd - mappedBefore, size) << size << " bytes";
        std::free(block);
    }
}

TEST(Memory, ASceneLoadGivesBackWhatTheOldSceneFreed) {
    if (!glibcHeap()) GTEST_SKIP() << "another allocator";
    eng::World world;
    // Every sixteenth block outlives the scene, as what a game keeps does, so
    // the scene's blocks leave holes the heap cannot shrink past.
    std::vector<void*> kept;
    kept.reserve(256);
    world.registerScene("Heavy", [&kept](eng::World& w) {
        auto& ballast = w.createObject("ballast").addComponent<Ballast>();
        for (int i = 0; i < 16 * 256; ++i)
            (i % 16 == 15 ? kept : ballast.blocks).push_back(touched(4096));
    });
    world.registerScene("Light", [](eng::World& w) { w.createObject("light"); });
    world.loadSceneNow("Heavy");
    const long heavy = tolvane::residentBytes();
    world.loadSceneNow("Light");
    const long light = tolvane::residentBytes();
    for (void* b : kept) std::free(b);
    EXPECT_LT(light, heavy - static_cast<long>(8 * kMiB))
        << "resident " << heavy / kMiB << " MiB in the heavy scene, " << light / kMiB << " MiB after it";
}
