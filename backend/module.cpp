// Anchor for the backend library; real sources sit beside it.
namespace hf::backend {
int moduleAnchor() { return 0; }
}  // namespace hf::backend
