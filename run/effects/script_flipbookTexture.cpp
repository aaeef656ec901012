#include "run/effects/script_flipbookTexture.h"

#include "engine/Engine.h"
#include "engine/Rendering.h"

void script_flipbookTexture::start() {
    AddToRestartList();
    if (auto* r = getComponent<engine::Renderer>(); r && r->sharedMaterial())
        uvs = r->sharedMaterial()->mainTextureOffset();
}

void script_flipbookTexture::Init() {
    colCnt = rowCnt = 0;
    lastFlip = 0.0f;
    flipOn = initialFlipOn;
}

void script_flipbookTexture::update() {
    const float now = engine::Time::timeSinceLevelLoad();
    if (!flipOn) {
        lastFlip = now;
        colCnt = rowCnt = 0;
    }
    // A sheet without frames or a zero rate has nothing to step (and would never catch up).
    if (picsPerX <= 0 || picsPerY <= 0 || !(framesPerFlip > 0.0f)) return;
    engine::Renderer* r = nullptr;  // looked up only when a step is due
    while (flipOn && now > lastFlip + framesPerFlip) {
        if (!r) r = getComponent<engine::Renderer>();
        uvs = engine::Vec2(float(colCnt) / float(picsPerX), -float(rowCnt) / float(picsPerY));
        if (r && r->sharedMaterial()) r->material()->setMainTextureOffset(uvs);
        if (++colCnt >= picsPerX) {
            ++rowCnt;
            colCnt = 0;
        }
        if (rowCnt >= picsPerY) {
            colCnt = rowCnt = 0;
            if (!flipLoop) flipOn = false;
        }
        lastFlip += framesPerFlip;
    }
}
