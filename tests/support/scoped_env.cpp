/*
 * Remembers each variable's value at its first change, for the destructor to restore.
 */
#include "support/scoped_env.h"

#include <cstdlib>

namespace qarn::test {

void ScopedEnv::set(const char* name, const char* value) {
    // A second set of one name must not save the test's own value.
    if (!saved_.count(name)) {
        const char* old = std::getenv(name);
        saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    for (auto& [name, value] : saved_) {
        // No value means the variable was unset before.
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
    }
}

} // namespace qarn::test
