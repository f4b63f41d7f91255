#pragma once
// A small stand-in for Android's Java interop: Java classes are registered by name (by the
// platform pieces that stand in for them), then code reaches them the way it would through
// JNI: construct an object by class name, call its methods, call a class's static methods,
// and hand Java a proxy (a native object implementing a Java interface by name).
// The registry is process-wide and thread-safe: Java may call in from any thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace dh::engine {

class JavaObject;
class JavaProxy;

using JavaValue = std::variant<std::monostate, bool, int32_t, std::string,
                               std::shared_ptr<JavaObject>, std::shared_ptr<JavaProxy>>;
using JavaArgs = std::vector<JavaValue>;
using JavaMethod = std::function<JavaValue(const JavaArgs&)>;

// The text of a value; the empty text for any other kind.
std::string JavaText(const JavaValue& value);

// An instance of a registered class: its methods by name.
class JavaObject {
  public:
    JavaObject(std::string className, std::map<std::string, JavaMethod> methods)
        : className_(std::move(className)), methods_(std::move(methods)) {}
    const std::string& ClassName() const { return className_; }
    // Calls a method; false (with `error`) when the class has no such method.
    bool Call(const std::string& method, const JavaArgs& args, JavaValue& result,
              std::string& error) const;

  private:
    std::string className_;
    std::map<std::string, JavaMethod> methods_;
};

// A native implementation of a Java interface; Java calls Invoke with the method's name.
class JavaProxy {
  public:
    explicit JavaProxy(std::string interfaceName) : interfaceName_(std::move(interfaceName)) {}
    virtual ~JavaProxy() = default;
    const std::string& InterfaceName() const { return interfaceName_; }
    virtual JavaValue Invoke(const std::string& method, const JavaArgs& args) = 0;

  private:
    std::string interfaceName_;
};

class JavaClasses {
  public:
    struct ClassDefinition {
        std::function<std::shared_ptr<JavaObject>(const JavaArgs&)>
            construct;  // empty: no constructor
        std::map<std::string, JavaMethod> statics;
    };

    static void Register(const std::string& className, ClassDefinition definition);
    static void Unregister(const std::string& className);
    static bool Has(const std::string& className);
    // Null (with `error`) when the class is unknown or has no constructor.
    static std::shared_ptr<JavaObject> New(const std::string& className, const JavaArgs& args,
                                           std::string& error);
    // False (with `error`) when the class or the static method is unknown.
    static bool CallStatic(const std::string& className, const std::string& method,
                           const JavaArgs& args, JavaValue& result, std::string& error);
};

}  // namespace dh::engine
