// Memory in creation order (see CreationOrder.cpp): linked into the bot and the
// route test, it replaces the global operator new.
#pragma once

// From now on this process takes memory from malloc as usual, and frees it; for
// work whose objects' order does not matter (the level checker's search).
void allocateInAnyOrder();
