// Anchor for the store library; real sources sit beside it.
namespace hf::store {
int moduleAnchor() { return 0; }
}  // namespace hf::store
