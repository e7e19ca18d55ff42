// Environment variables changed for one test and put back when it ends.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace qarn::test {

class ScopedEnv {
  public:
    ScopedEnv() = default;
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;
    ~ScopedEnv();
    // Sets the variable, or unsets it when value is null.
    void set(const char* name, const char* value);
    void set(const char* name, const std::string& value) { set(name, value.c_str()); }

  private:
    std::map<std::string, std::optional<std::string>> saved_;
};

} // namespace qarn::test
