// The throw hook: every `throw` of the program passes here first, records the
// thrower's stack, and goes on to the runtime's own __cxa_throw. (A file of its
// own, declared as the compiler itself knows it: the type comes as a void *.)
#include "diagnostics/exceptiontrace.h"

#include <dlfcn.h>

extern "C" [[noreturn]] void __cxa_throw(void *object, void *type, void (*destructor)(void *))
{
    using Throw = void (*)(void *, void *, void (*)(void *));
    static const Throw runtimeThrow = reinterpret_cast<Throw>(::dlsym(RTLD_NEXT, "__cxa_throw"));
    Diagnostics::RecordThrow(object);
    runtimeThrow(object, type, destructor);
    __builtin_unreachable();
}
