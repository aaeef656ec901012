// Anchor for the run library; real sources sit beside it.
namespace hf::run {
int moduleAnchor() { return 0; }
}  // namespace hf::run
