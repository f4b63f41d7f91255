/*
 * Keeps a name-to-definition table of Java classes and dispatches constructor, static and instance
 * calls through it. Lookups in the table hold its mutex just long enough to copy the callable out,
 * and the callable then runs unlocked. Instance calls bypass the table, since an object carries
 * its own methods. A class must be registered before New or CallStatic can reach it.
 */
#include "engine/platform/JavaInterop.h"

#include <mutex>

namespace dh::engine {

namespace {

struct Registry {
    std::mutex mutex;
    std::map<std::string, JavaClasses::ClassDefinition> classes;
};

// Built on the first call, so a static initialiser in another source file can already register
// classes.
Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

std::string JavaText(const JavaValue& value) {
    const std::string* text = std::get_if<std::string>(&value);
    return text ? *text : std::string();
}

// On failure `result` keeps its old value; on success `error` does.
bool JavaObject::Call(const std::string& method, const JavaArgs& args, JavaValue& result,
                      std::string& error) const {
    auto it = methods_.find(method);
    if (it == methods_.end()) {
        error = "no method " + method + " in " + className_;
        return false;
    }
    result = it->second(args);
    return true;
}

void JavaClasses::Register(const std::string& className, ClassDefinition definition) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Replaces the whole earlier definition, statics included; objects already constructed keep
    // their own methods.
    r.classes[className] = std::move(definition);
}

void JavaClasses::Unregister(const std::string& className) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    r.classes.erase(className);
}

bool JavaClasses::Has(const std::string& className) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.classes.count(className) > 0;
}

std::shared_ptr<JavaObject> JavaClasses::New(const std::string& className, const JavaArgs& args,
                                             std::string& error) {
    // A copy, so the constructor can itself call New or Register without deadlocking on the
    // non-recursive mutex.
    std::function<std::shared_ptr<JavaObject>(const JavaArgs&)> construct;
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        auto it = r.classes.find(className);
        if (it != r.classes.end()) construct = it->second.construct;
    }
    // Empty in two cases: the name was not found, or its definition has no constructor.
    if (!construct) {
        error = "no Java class " + className + " with a constructor";
        return nullptr;
    }
    return construct(args);
}

bool JavaClasses::CallStatic(const std::string& className, const std::string& method,
                             const JavaArgs& args, JavaValue& result, std::string& error) {
    JavaMethod call;
    {
        Registry& r = TheRegistry();
        std::lock_guard lock(r.mutex);
        auto it = r.classes.find(className);
        if (it == r.classes.end()) {
            error = "no Java class " + className;
            return false;
        }
        auto m = it->second.statics.find(method);
        if (m == it->second.statics.end()) {
            error = "no static method " + method + " in " + className;
            return false;
        }
        // The copy stays valid if another thread unregisters the class before the call below.
        call = m->second;
    }
    // Called outside the lock: a Java method may call back into other classes.
    result = call(args);
    return true;
}

}  // namespace dh::engine
