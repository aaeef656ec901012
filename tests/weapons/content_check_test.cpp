// The shipped content holds what its code asks for: every clip a weapon, the camera rig or an
// effect plays by name is on its target, every sound is a shipped clip of its length, and the
// pieces each template carries (sounds, shakes, blood particles, the optional components).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WeaponFixture.h"
#include "core/data/SoundClips.h"
#include "engine/Animation.h"
#include "engine/Audio.h"
#include "engine/Particles.h"
#include "engine/Rendering.h"
#include "run/effects/script_audioFader.h"
#include "weapons/AnimationEventRegister.h"
#include "weapons/BloodShotManager.h"
#include "weapons/WeaponAudio.h"
#include "weapons/WeaponComponent.h"
#include "weapons/script_weaponRapidFire.h"
#include "weapons/script_weaponShot.h"
#include "weapons/tables/WeaponData.h"

namespace hftest {
namespace {

using engine::GameObject;

// Instantiates shipped templates and walks the loaded run scene, comparing the names that
// components hold with the clips really present. The two helpers for clips and pickers and the one
// for a whole object's sources all end in the same lookup of name and length. Templates are made
// under the live holder and destroyed after their checks, so one does not stay behind to disturb
// the next. The last two tests go beyond lookups: one follows a blood effect through its lifetime,
// the other compares materials before and after ReloadShaders.
void expectShipped(const engine::AudioClipRef& clip, const std::string& where) {
    // An empty slot passes. Where a sound is required, the caller must ask for it separately, as
    // the weapon test does with HasClip.
    if (!clip) return;
    const engine::AudioClipRef shipped =
        hf::core::IsShippedClip(clip->name) ? hf::core::ShippedClip(clip->name) : nullptr;
    // A fatal assertion leaves only this helper, which protects the length comparison below from a
    // null clip while the caller goes on to its next clip.
    ASSERT_NE(shipped, nullptr) << where << ": \"" << clip->name << "\" is not a shipped clip";
    EXPECT_EQ(shipped->length, clip->length) << where << ": " << clip->name;
}

void expectShipped(const RandomAudioPicker& p, const std::string& where) {
    for (const auto& d : p.AudioDefinitions) expectShipped(d.audioClip, where);
}

// Every source's clip under the object, inactive ones too.
void expectSourcesShipped(GameObject& root) {
    for (engine::AudioSource* s : root.getComponentsInChildren<engine::AudioSource>(true))
        expectShipped(s->clip(), s->gameObject().name());
}

// Adds nothing to the fixture but the suite's name; each test begins in a started run with the
// holder already found.
class ContentCheck : public WeaponFixture {};

TEST_F(ContentCheck, EveryWeaponTemplateCarriesItsSoundsClipsAndComponents) {
    // Required of every weapon model, high and low, whatever its kind. They are looked up on the
    // Animation of animObject, not on the template's root.
    const std::vector<std::string> modelClips = {"idle",      "fire",        "startUp",
                                                 "throwAway", "stumbleLeft", "stumbleRight"};
    int weapons = 0;
    for (const auto& row : WeaponData::Instance().Info()) {
        // Rows without a prefab have no template to load, so they are skipped and do not count
        // towards the total below.
        if (!row || row->PrefabData.PrefabName.empty() || row->PrefabData.PrefabName == "None") continue;
        for (const std::string& path : {"DLC/weaponsHigh/mesh_" + row->PrefabData.PrefabName,
                                        "DLC/weaponsLow/mesh_" + row->PrefabData.PrefabName + "_low"}) {
            // Names the template in each failure message, as most checks below do not mention it.
            SCOPED_TRACE(path);
            GameObject* g = eng().instantiate(path, &holder->transform());
            ASSERT_NE(g, nullptr);
            ++weapons;
            Weapon* w = g->getComponent<Weapon>();
            ASSERT_NE(w, nullptr);
            ASSERT_TRUE(w->animObject);
            auto* anim = w->animObject->getComponent<engine::Animation>();
            ASSERT_NE(anim, nullptr);
            for (const std::string& clip : modelClips) EXPECT_TRUE(anim->hasClip(clip)) << clip;
            // Only shot weapons carry these lists. Their names are data of each weapon and can go
            // beyond the common clips above, so they are checked one by one.
            if (auto* shot = g->getComponent<script_weaponShot>()) {
                for (const auto* list :
                     {&shot->fireAnimations, &shot->lowAmmoAnimations, &shot->lowAmmoFireAnimations})
                    for (const std::string& clip : *list) EXPECT_TRUE(anim->hasClip(clip)) << clip;
            }
            // Heard when fired: a shot sound, or the loop a held weapon runs.
            auto* audio = g->getComponent<WeaponAudio>();
            ASSERT_NE(audio, nullptr) << "a silent weapon";
            EXPECT_TRUE(audio->ShotSounds.HasClip() || audio->activeSoundPicker.HasClip());
            // The frag grenade is the single weapon allowed to have no drop sound.
            EXPECT_TRUE(audio->dropAudioPicker.HasClip() || row->ID == "frag_grenade");
            // Only audio of the fading kind has a fader to check; for other weapons the cast gives
            // null and the block is skipped.
            if (auto* faded = dynamic_cast<WeaponFaderAudio*>(audio)) {
                ASSERT_TRUE(faded->fader);
                EXPECT_NE(faded->fader->Source(1), nullptr) << "the cross-fader needs two sources";
            }
            // All ten pickers are checked for shipped clips, but an empty one passes here. Only
            // the shot or active sound and the drop sound are demanded, by the checks above.
            for (const RandomAudioPicker* p :
                 {&audio->ShotSounds, &audio->startSoundPicker, &audio->dropAudioPicker,
                  &audio->windUpSoundPicker, &audio->windDownSoundPicker, &audio->reloadSoundPicker,
                  &audio->idleSoundPicker, &audio->activeSoundPicker, &audio->killSoundPicker,
                  &audio->lastShotSoundPicker})
                expectShipped(*p, path);
            expectSourcesShipped(*g);
            for (auto* reg : g->getComponentsInChildren<AnimationEventRegister>(true)) {
                // The events name clips of the Animation on the register's own object, which need
                // not be the weapon model's.
                auto* own = reg->getComponent<engine::Animation>();
                ASSERT_NE(own, nullptr);
                for (const auto& d : reg->events) EXPECT_TRUE(own->hasClip(d.animName)) << d.animName;
            }
            // Optional at this point; the next test pins down which of its listed weapons has one.
            if (auto* b = g->getComponent<Bayonet>()) {
                EXPECT_TRUE(b->bayonentGeo);
                expectShipped(b->stabAudio, "bayonet");
                EXPECT_FALSE(b->enemyHitter.deathAnimNames.empty());
            }
            engine::destroy(g);
        }
    }
    // Each row gives two templates, so this asks for at least 15 weapons. Without it an empty
    // table would pass, since the loop would check nothing.
    EXPECT_GE(weapons, 2 * 15);
    // Gives the destroyed templates a frame in which to go.
    runFrames(1);
}

TEST_F(ContentCheck, TheOptionalWeaponComponentsArePlacedOnTheirWeapons) {
    // Each flag states whether the component must be there, so a false is a demand as well: the
    // magnum must have a bayonet and none of the other four.
    struct Case {
        const char* prefab;
        bool bayonet, damage, blood, uv, animSounds;
    };
    const Case cases[] = {
        {"magnum_v2", true, false, false, false, false},
        {"hunting_rifle", false, true, false, false, false},
        {"chainsaw", false, false, true, true, false},
        {"concrete_cutter", false, false, false, true, false},
        {"shotgun", false, false, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefab);
        Weapon& w = make<Weapon>(c.prefab);
        GameObject& g = w.gameObject();
        EXPECT_EQ(g.getComponent<Bayonet>() != nullptr, c.bayonet);
        EXPECT_EQ(g.getComponent<DamageRandomizer>() != nullptr, c.damage);
        EXPECT_EQ(g.getComponent<WeaponBloodDisplay>() != nullptr, c.blood);
        EXPECT_EQ(g.getComponent<WeaponUVAnimator>() != nullptr, c.uv);
        EXPECT_EQ(!g.getComponentsInChildren<AnimationEventRegister>(true).empty(), c.animSounds);
        engine::destroy(&g);
    }
}

TEST_F(ContentCheck, TheCameraRigAndEffectsHoldEveryClipTheirUsersPlay) {
    GameObject* rig = GameObject::find("Camera_Move/Camera_Action");
    ASSERT_NE(rig, nullptr);
    auto* rigAnim = rig->getComponent<engine::Animation>();
    ASSERT_NE(rigAnim, nullptr);
    for (const char* clip :
         {"blastShake", "recoilShake", "cameraDeath", "leftGlance", "rightGlance", "cameraJump"})
        EXPECT_TRUE(rigAnim->hasClip(clip)) << clip;
    // The holder must point at this very rig, otherwise the clips checked above would be on an
    // object it does not play.
    EXPECT_EQ(holder->cameraGlance.get(), rig);
    // The fueled weapons shake the holder's parent.
    auto& chainsaw = make<script_weaponFueled>("chainsaw");
    EXPECT_EQ(chainsaw.glanceAnimations.get(), rig);
    // The thrown weapon's landing plays the impact effect's default clip.
    ASSERT_TRUE(holder->impactEffect);
    auto* impact = holder->impactEffect->getComponent<engine::Animation>();
    ASSERT_NE(impact, nullptr);
    // The name is read from the component itself, so the check follows whatever default the
    // content sets.
    EXPECT_TRUE(impact->hasClip(impact->defaultClip)) << "default clip \"" << impact->defaultClip << "\"";
    // Particle blood: every pooled effect carries its behaviour and particles.
    for (const char* path : {"BloodEffects/bloodSplat", "BloodEffects/bloodHalfShot"}) {
        GameObject* fx = eng().instantiate(path);
        ASSERT_NE(fx, nullptr) << path;
        EXPECT_NE(fx->getComponent<script_bloodShotParticle>(), nullptr) << path;
        EXPECT_NE(fx->getComponentInChildren<engine::ParticleSystem>(true), nullptr) << path;
        engine::destroy(fx);
    }
    // Every source of the run scene plays a shipped clip.
    for (engine::AudioSource* s : eng().findObjectsOfType<engine::AudioSource>(true))
        expectShipped(s->clip(), s->gameObject().name());
}

TEST_F(ContentCheck, ParticleBloodShowsAtAHitsHeightAndStopsAfterItsLifetime) {
    // SpawnBlood shows nothing on a slow device, so the flag is forced instead of left to the
    // machine running the test.
    Hollowfield::deviceFast = true;
    BloodShotManager* blood = BloodShotManager::GetInstance();
    ASSERT_NE(blood, nullptr);
    // The zombie stands 12 units ahead of the player, whose transform serves as the shooter below.
    script_enemyAction& z = zombie(0, 12.0f);
    blood->SpawnBlood(z.transform(), attr->transform(), "Default", false, false);
    std::vector<script_bloodShotParticle*> shown;
    for (script_bloodShotParticle* p : eng().findObjectsOfType<script_bloodShotParticle>(true))
        if (p->gameObject().activeInHierarchy()) shown.push_back(p);
    // Exactly one visible effect shows that none was active beforehand and that one call takes one
    // from the pool.
    ASSERT_EQ(shown.size(), 1u);
    script_bloodShotParticle& p = *shown[0];
    const float y = p.transform().position().y;
    // This test fixes no height through dogOffsetY, so only the effect's own range can be checked.
    EXPECT_GE(y, p.lowYRange);
    EXPECT_LE(y, p.highYRange);
    auto* spray = p.gameObject().getComponentInChildren<engine::ParticleSystem>(true);
    ASSERT_NE(spray, nullptr);
    EXPECT_TRUE(spray->isPlaying());
    runSeconds(p.lifeTime * 0.5f);
    EXPECT_TRUE(p.gameObject().activeSelf()) << "still shown within its lifetime";
    // Together with the first half this comes to the lifetime plus 0.1 s. For a lifetime of 0.5 s
    // the checks fall at 0.25 s and 0.6 s.
    runSeconds(p.lifeTime * 0.5f + 0.1f);
    EXPECT_FALSE(p.gameObject().activeSelf()) << "stopped after its lifetime";
    EXPECT_FALSE(spray->isPlaying());
}

TEST_F(ContentCheck, ReloadShadersKeepsEveryMaterialOnTheShaderOfItsName) {
    Weapon& w = make<Weapon>("chainsaw");
    // The names are noted before the reload, because afterwards a material could only report the
    // shader it ended up with.
    std::vector<std::pair<engine::MaterialRef, std::string>> before;
    for (engine::Renderer* r : w.gameObject().getComponentsInChildren<engine::Renderer>(true))
        for (const engine::MaterialRef& m : r->sharedMaterials())
            if (m) before.emplace_back(m, m->shader().name());
    // Without materials the closing loop would check nothing and pass.
    ASSERT_FALSE(before.empty());
    holder->ReloadShaders(w.gameObject());
    // Compared with a fresh lookup by name, not with the earlier shader object, so a reload may
    // replace the object as long as the name still leads to it.
    for (const auto& [m, name] : before) EXPECT_EQ(m->shader(), engine::Shader::find(name)) << name;
}

}  // namespace
}  // namespace hftest
