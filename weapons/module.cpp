// Anchor for the weapons library; real sources sit beside it.
namespace hf::weapons {
int moduleAnchor() { return 0; }
}  // namespace hf::weapons
