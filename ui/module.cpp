// Anchor for the ui library; real sources sit beside it.
namespace hf::ui {
int moduleAnchor() { return 0; }
}  // namespace hf::ui
