/*
 * Fills animation components from the JSON fields of an object template. RegisterAnimComponents
 * ties each component name to a reader, so it has to run before templates using those names are
 * loaded. A reader parses inline assets into locals, reads the plain fields and hands the asset to
 * the component last. It returns false with a message in error at the first field that fails.
 */
#include "engine/anim/AnimComponents.h"

#include <array>

#include "engine/anim/Animator.h"
#include "engine/anim/PlayableDirector.h"
#include "engine/anim/SkeletonGraphic.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/FieldReaders.h"

namespace dh::engine {
namespace {

using nlohmann::json;
using namespace fields;

// Parses the inline asset under `key` with T::Parse; true when absent.
template <class T>
bool ReadAsset(const json& f, const char* key, std::shared_ptr<T>& out, std::string& error) {
    // An absent key leaves out as it was, which is null for the readers below, and they use that
    // to keep the component's present asset.
    if (!f.contains(key)) return true;
    // The nested object is turned back into text because it is handed to Parse as a string.
    auto parsed = T::Parse(f[key].dump());
    if (!parsed) {
        // The key is put in front of the parser's message so that the template's author can see
        // which asset failed.
        error = std::string(key) + ": " + parsed.Error();
        return false;
    }
    out = parsed.Value();
    return true;
}

bool ReadAnimator(Component& c, const json& f, const ReferenceResolver&, std::string& error) {
    auto& animator = static_cast<Animator&>(c);
    std::shared_ptr<AnimatorController> controller;
    // Starting from the present state means that a template without this field does not change it.
    bool enabled = animator.Enabled();
    if (!ReadAsset(f, "controller", controller, error) || !ReadBool(f, "enabled", enabled, error) ||
        !ReadNumber(f, "speed", animator.speed, error))
        return false;
    if (controller) animator.SetRuntimeAnimatorController(controller);
    animator.SetEnabled(enabled);
    return true;
}

bool ReadSkeletonGraphic(Component& c, const json& f, const ReferenceResolver&,
                         std::string& error) {
    auto& graphic = static_cast<SkeletonGraphic&>(c);
    std::shared_ptr<SkeletonData> data;
    // The present colour fills the array first, so an absent color field writes the same colour
    // back.
    std::array<float, 4> color{graphic.Color().r, graphic.Color().g, graphic.Color().b,
                               graphic.Color().a};
    if (f.contains("startingAnimation")) {
        // The type is checked first because get<std::string> throws on a value that is not a
        // string, while readers report failures through error.
        if (!f["startingAnimation"].is_string()) {
            error = "startingAnimation must be a string";
            return false;
        }
        graphic.startingAnimation = f["startingAnimation"].get<std::string>();
    }
    if (!ReadAsset(f, "skeleton", data, error) ||
        !ReadBool(f, "startingLoop", graphic.startingLoop, error) ||
        !ReadNumber(f, "timeScale", graphic.timeScale, error) ||
        !ReadFloats(f, "color", color, error))
        return false;
    graphic.SetColor({color[0], color[1], color[2], color[3]});
    // The skeleton is set after the starting animation, loop and time scale, so those values are
    // already in place when the graphic receives its data.
    if (data) graphic.SetSkeletonDataAsset(data);
    return true;
}

bool ReadDirector(Component& c, const json& f, const ReferenceResolver&, std::string& error) {
    auto& director = static_cast<PlayableDirector&>(c);
    std::shared_ptr<TimelineAsset> asset;
    if (!ReadAsset(f, "timeline", asset, error) ||
        !ReadEnum(f, "wrapMode", std::array{"Hold", "Loop", "None"}, director.ExtrapolationMode,
                  error))
        return false;
    // The timeline is set only after the wrap mode has been read, so a bad mode leaves the
    // director's asset unchanged.
    if (asset) director.SetPlayableAsset(asset);
    return true;
}

}  // namespace

void RegisterAnimComponents() {
    auto& registry = ComponentRegistry::Instance();
    registry.Register<Animator>("Animator", ReadAnimator);
    registry.Register<SkeletonGraphic>("SkeletonGraphic", ReadSkeletonGraphic);
    registry.Register<PlayableDirector>("PlayableDirector", ReadDirector);
}

}  // namespace dh::engine
