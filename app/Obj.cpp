/*
 * Holds the one global through which services, registries and stage pointers are reached.
 */
#include "app/Obj.h"

Obj obj;
