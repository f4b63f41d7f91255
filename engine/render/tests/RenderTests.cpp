/*
 * Exercises materials, mesh renderers and particle systems against a live engine that the fixture
 * builds anew for each test. The material tests need no frames: they set values and read them
 * straight back. The particle tests configure a component first and then step the engine by hand,
 * so emission, bursts and deaths happen at known times and the counts can be exact. Configuration
 * must come before the first step, because that step starts the system.
 */
#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/testsupport/EngineFixture.h"

namespace dh::engine {
namespace {

using RenderTest = test::EngineFixture;

TEST_F(RenderTest, MaterialOnAShaderHasItsPropertiesAndCopiesAreIndependent) {
    ShaderProperties defaults;
    defaults.SetFloat("_Rongjie", 0.25f);
    defaults.SetColor("_EdgeColor", {1, 0, 0, 1});
    Material source(Shader::Register("Custom/Dissolve", defaults));
    source.EnableKeyword("DISSOLVE");

    EXPECT_EQ(source.Name(), "Custom/Dissolve");
    EXPECT_TRUE(source.HasProperty("_Rongjie"));
    EXPECT_FALSE(source.HasProperty("_UvRect"));
    // Copy keeps the source's name while Instantiate appends "(Clone)". The edits below touch just
    // the copy, so a source value that changed would show that the two share state.
    auto copy = Material::Copy(source);
    auto clone = Material::Instantiate(source);
    copy->SetFloat("_Rongjie", 0.75f);
    copy->DisableKeyword("DISSOLVE");

    // 0.25 was never set on the material itself: it comes from the shader's defaults.
    EXPECT_FLOAT_EQ(source.GetFloat("_Rongjie"), 0.25f);
    EXPECT_TRUE(source.IsKeywordEnabled("DISSOLVE"));
    EXPECT_FALSE(copy->IsKeywordEnabled("DISSOLVE"));
    EXPECT_EQ(copy->Name(), "Custom/Dissolve");
    EXPECT_EQ(clone->Name(), "Custom/Dissolve(Clone)");
    EXPECT_EQ(clone->GetColor("_EdgeColor"), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(Shader::Find("Custom/Dissolve"), source.GetShader());
    EXPECT_EQ(Shader::Find("Hidden/Missing"), nullptr);
}

TEST_F(RenderTest, ValuesReadBackByKindAndAbsentOnesAreZero) {
    Material m;
    m.SetVector("_NoiseTex_ST", {1, 1, 0, 0});
    m.SetColor("_MainColor", {0.5f, 0.5f, 0.5f, 1});
    auto texture = std::make_shared<Texture2D>(2, 2);
    m.SetTexture("_NoiseTex", texture);

    EXPECT_EQ(m.GetVector("_NoiseTex_ST"), glm::vec4(1, 1, 0, 0));
    // A colour can be read back as a vector, but the same name asked for as a texture gives null,
    // as checked below.
    EXPECT_EQ(m.GetVector("_MainColor"), glm::vec4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_EQ(m.GetTexture("_NoiseTex"), texture);
    EXPECT_EQ(m.GetFloat("_Missing"), 0);
    EXPECT_EQ(m.GetTexture("_MainColor"), nullptr);
}

TEST_F(RenderTest, RendererMakesItsOwnMaterialInstanceOnceAndKeepsItsPropertyBlock) {
    auto* go = GameObject::Create("Mesh");
    auto* renderer = go->AddComponent<MeshRenderer>();
    EXPECT_EQ(renderer->GetMaterial(), nullptr);
    auto shared = std::make_shared<Material>("Card");
    renderer->SetSharedMaterial(shared);

    // The first GetMaterial call makes the instance and puts it in the renderer's slot. That is
    // why the second call returns the same pointer and SharedMaterial no longer returns the
    // material assigned above.
    auto instance = renderer->GetMaterial();
    EXPECT_NE(instance, shared);
    EXPECT_EQ(instance->Name(), "Card (Instance)");
    EXPECT_EQ(renderer->GetMaterial(), instance);
    EXPECT_EQ(renderer->SharedMaterial(), instance);

    EXPECT_FALSE(renderer->HasPropertyBlock());
    MaterialPropertyBlock block;
    block.SetFloat("_Rongjie", 0.5f);
    renderer->SetPropertyBlock(block);
    MaterialPropertyBlock read;
    renderer->GetPropertyBlock(read);
    EXPECT_TRUE(renderer->HasPropertyBlock());
    EXPECT_FLOAT_EQ(read.GetFloat("_Rongjie"), 0.5f);
    // Assigning an empty block counts as removing it.
    renderer->SetPropertyBlock(MaterialPropertyBlock{});
    EXPECT_FALSE(renderer->HasPropertyBlock());
    EXPECT_EQ(renderer->SortingLayerName(), "Default");
}

TEST_F(RenderTest, ParticleSystemEmitsAtItsRateAndFiresBurstsEachCycle) {
    auto* ps = GameObject::Create("Fx")->AddComponent<ParticleSystem>();
    ps->Duration = 1;
    ps->RateOverTime = 10;
    // Longer than the simulated second, so no particle dies and the final count is a plain sum.
    ps->StartLifetime = 10;
    // Each burst is a time and a count: 5 particles at 0 and 3 at half a second.
    ps->Bursts = {{0, 5}, {0.5f, 3}};
    Step(0.0);  // starts: plays on awake, the burst at 0 fires
    EXPECT_TRUE(ps->IsPlaying());
    EXPECT_EQ(ps->ParticleCount(), 5);
    StepFrames(10, 0.1);  // one cycle: 10 from the rate, 3 from the mid burst, 5 again at wrap
    EXPECT_EQ(ps->ParticleCount(), 5 + 10 + 3 + 5);
}

TEST_F(RenderTest, OneShotParticleSystemStopsWhenItsLastParticleDies) {
    auto* ps = GameObject::Create("Fx")->AddComponent<ParticleSystem>();
    ps->Loop = false;
    ps->Duration = 0.5f;
    ps->RateOverTime = 0;
    ps->StartLifetime = 1;
    ps->MaxParticles = 4;
    ps->Bursts = {{0, 10}};
    Step(0.0);
    EXPECT_EQ(ps->ParticleCount(), 4);  // capped
    // Five frames of 0.1 reach the 0.5 duration, which ends emission. The particles live for 1
    // second, so the system still counts as playing.
    StepFrames(5, 0.1);
    EXPECT_FALSE(ps->IsEmitting());
    EXPECT_TRUE(ps->IsPlaying());
    // Eleven frames make 1.1 seconds, past the lifetime of 1.
    StepFrames(6, 0.1);
    EXPECT_EQ(ps->ParticleCount(), 0);
    EXPECT_FALSE(ps->IsPlaying());
}

}  // namespace
}  // namespace dh::engine
