// The module's one export.
#include "vantorix/Vantorix.h"

extern "C" vantorix::Vantorix* GetVantorix() {
    // Constructed on first use under the runtime's thread-safe static
    // initialisation; concurrent first callers all get the same object.
    static vantorix::Vantorix services;
    return &services;
}
