// Anchor for the platform library; real sources sit beside it.
namespace hf::platform {
int moduleAnchor() { return 0; }
}  // namespace hf::platform
