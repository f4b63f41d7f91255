/*
 * Fills a mask description from template fields and finds the rectangle transform of its stored
 * object.
 */
#include "config/MaskInfos.h"

#include "config/ObjectFieldRefs.h"
#include "engine/core/FieldReaders.h"

namespace dh {

engine::RectTransform* MaskInfos::MaskRectTransform() const {
    // The cast also gives null when the object's transform is not a rectangle.
    return MaskRect ? dynamic_cast<engine::RectTransform*>(&MaskRect->GetTransform()) : nullptr;
}

bool MaskInfos::Read(const nlohmann::json& fields, const engine::ReferenceResolver& resolve,
                     MaskInfos& out, std::string& error) {
    if (!fields.is_object()) {
        error = "a mask must be an object";
        return false;
    }
    // Stops at the first field that fails; values read before it remain in out.
    return fieldrefs::ReadRef(fields, "MaskObject", resolve, out.MaskObject, error) &&
           fieldrefs::ReadRectRef(fields, "MaskRect", resolve, out.MaskRect, error) &&
           engine::fields::ReadVec4(fields, "uvRect", out.uvRect, error) &&
           engine::fields::ReadVec4(fields, "m_MaskRectOffset", out.m_MaskRectOffset, error);
}

}  // namespace dh
