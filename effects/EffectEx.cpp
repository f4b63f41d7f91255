/*
 * Copies a fixed set of shader properties by name from one material to another, leaving the rest
 * of the target as it was.
 */
#include "effects/EffectEx.h"

namespace dh {

engine::Material& EffectEx::CopyDissovleProperty(engine::Material& Mat,
                                                 const engine::Material& TargetMat) {
    Mat.SetTexture("_Mask", TargetMat.GetTexture("_Mask"));
    // Tiling sits in a vector apart from the texture, so without this line Mat would keep its old
    // tiling for the new mask.
    Mat.SetVector("_Mask_ST", TargetMat.GetVector("_Mask_ST"));
    for (const char* name : {"_MaskScale", "_Usp_", "_Vsp_"})
        Mat.SetFloat(name, TargetMat.GetFloat(name));
    Mat.SetTexture("_DissolveTex", TargetMat.GetTexture("_DissolveTex"));
    Mat.SetVector("_DissolveTex_ST", TargetMat.GetVector("_DissolveTex_ST"));
    for (const char* name :
         {"_Usp_Dissolve", "_Vsp_Dissolve", "_Dissolve", "_SoftDissolve", "_MultiplyLerpAdd",
          "_MainTex_NoiseScale", "_DissolveTex_NoiseScale", "_Usp_Noise", "_Vsp_Noise"})
        Mat.SetFloat(name, TargetMat.GetFloat(name));
    return Mat;
}

}  // namespace dh
