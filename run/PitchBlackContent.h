#pragma once
// Content of the pitch-black mode: the torch template "FlashlightMode" and the scene objects the
// torch manager finds by name (sky, smoke plumes, tree line, battery bar, lights, lens dirt).

namespace engine {
class Engine;
}

namespace hf::run {

// Registers the template "FlashlightMode".
void registerPitchBlackContent(engine::Engine& e);
// Creates each named pitch-black scene object that the loaded scene lacks.
void addPitchBlackScenery();
// Both of the above, for whatever is still missing.
void ensurePitchBlackContent(engine::Engine& e);

}  // namespace hf::run
