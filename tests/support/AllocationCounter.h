// Counts the process's allocations through replaced global operator new and delete, so a test
// can show that a step allocates nothing, or leaves nothing allocated. A test links
// AllocationCounter.cpp to have them.
#ifndef ALLOCATION_COUNTER_H_INCLUDED
#define ALLOCATION_COUNTER_H_INCLUDED

//! Allocations made since the program started.
long testAllocationCount();
//! Allocations made and not yet freed.
long testLiveAllocations();

#endif
