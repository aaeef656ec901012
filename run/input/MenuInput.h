#pragma once
// The UI kit's input switches that the adapters' menu steps consult: whether the kit has an input
// manager, whether it blocks input (during transitions and locks) and whether it is enabled.
// The sprite UI kit's manager takes them over once it exists.
struct MenuInput {
    static inline bool managerPresent = true;
    static inline bool blockInput = false;
    static inline bool enabled = true;
};
