#pragma once
// The allocator's share of the resident size. With glibc's malloc a freed
// block in the middle of a heap stays resident, and a large block freed moves
// the allocator's own limits: over hours of scenes and games built and torn
// down, the resident size creeps with nothing leaked. With another allocator
// these do nothing.

namespace eng::memory {

// Blocks from 128 KiB up get maps of their own, unmapped when freed. glibc
// otherwise raises that limit to each larger block freed (the physics pools,
// a scene's sound samples), up to 32 MiB, and the limit for trimming a heap
// to twice that: later blocks of those sizes then fill the heaps, which
// never shrink again. Set once per process; later calls do nothing.
void keepLargeBlocksMapped();

// Gives the pages of freed blocks back to the system, in every arena,
// the worker threads' included. A fraction of a millisecond.
void releaseFreed();

}  // namespace eng::memory
