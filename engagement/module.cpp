// Anchor for the engagement library; real sources sit beside it.
namespace hf::engagement {
int moduleAnchor() { return 0; }
}  // namespace hf::engagement
