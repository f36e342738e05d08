// The allocator SQLite uses in this process: blocks are recycled through size-class free lists
// and never handed back, so once the store's working set has been reached a write allocates
// nothing from the C heap (SQLite builds without lookaside allocate a cursor and a record on
// every statement step). Used only by engine/storage.
#pragma once

namespace eng::detail {

// Installs the allocator before SQLite's first use in the process; later calls do nothing.
// Left out where a sanitizer watches the heap (it must see SQLite's own blocks), and when
// something else started SQLite first (SQLite then keeps the system allocator).
void useSqliteHeap();

}  // namespace eng::detail
