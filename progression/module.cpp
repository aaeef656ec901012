// Anchor for the progression library; real sources sit beside it.
namespace hf::progression {
int moduleAnchor() { return 0; }
}  // namespace hf::progression
