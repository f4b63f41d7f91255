#pragma once
// Makes the effects' components available to object templates (materials inline as in
// engine/render/MaterialJson.h, objects as paths inside the template):
//   "EffectMaterialsCtrl": "enabled" (default false, the authored state), "UvTransform",
//     "ReplaceMaterial", "RichTextReplaceMaterial", "AutoFindChessboards", "Prefabs",
//     "m_UIInfoList" ({"DynamicObjects", "images", "mimages", "texts", "rich_texts" as lists of
//     paths, "skeleton" a path}), "Dissolve", "m_NoiseTex_ST", "m_Rongjie", "m_EdgeWidth",
//     "m_EdgeColor", "m_MainColor", "UseProfiles", "Profiles" ([{"m_NoiseTex_ST",
//     "m_EdgeWidth", "m_EdgeColor", "m_MainColor"}]), "ProfileId";
//   "MinionVFXDissolve": "RoreZOR", "materialsCtrl", "PVPMaterialsCtrl", "animatorCtrl";
//   "PVPEffectMaterialsCtrl": "captureRectTrans", "m_effectMaterials" (a list of materials),
//     "MatId";
//   "CardQSkin": "States" ([{"State": name or number, "AnimationName", "SoundName"}]),
//     "initialState";
//   "ImageMaterialCtrl": "Property" ([{"name", "type", "enable"}]), "m_TargetMat";
//   "EffectMaskAreaManager": "EffectMaskType" ("Particle" or "Image", or 1 or 2);
//   "MeshRendererSortingLayer": "sortingLayerName", "sortingOrder";
//   "ParticleOverrideCanvas": "isContainDisable";
//   "TimelineCtrl": "ReverseXTransforms", "ReverseZTransforms", "adaptionTrans"
//     ([{"transform", "phoneScale", "pcScale"}]), "speed";
//   "TimelineBindDispatch": "_bindDirectorName", "_bindTrackName";
//   "TimelineAnimatorControl": "_defaultEnable";
//   without fields: PvPUIEffectOrder, TimelineBindReceive and the card markers.
// Also lets animator curves named "m_Rongjie" drive the dissolve amount of both dissolve
// controllers.
namespace dh {

void RegisterEffectsComponents();

}  // namespace dh
