#pragma once
// The host's log: time-stamped lines in the log file, user actions in the
// journal. An empty component means "General". Callable from any thread.

#include <string>

#include "HostVisibility.h"

class BP_VISIBLE ILog {
public:
    virtual ~ILog() {}
    virtual void Journal(const std::string& text) = 0;
    virtual void Message(const std::string& text, const std::string& component) = 0;
    virtual void Error(const std::string& text, const std::string& component) = 0;
    virtual void Warning(const std::string& text, const std::string& component) = 0;
};
