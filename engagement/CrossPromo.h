#pragma once
// The cross-promotion page; here only its hold-back flag.
namespace Tavlin::CrossPromo {

class CrossPromo {
  public:
    // Holds the page back from showing until it is resumed.
    static void Pause();
    static void Resume();
    static bool IsPaused();
};

}  // namespace Tavlin::CrossPromo
