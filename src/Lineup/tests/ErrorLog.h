#pragma once
// A log for Lineup's tests that keeps the texts of its errors.

#include <string>
#include <vector>

#include "ILog.h"

struct ErrorLog : ILog {
    std::vector<std::string> Errors;
    void Journal(const std::string&) override {}
    void Message(const std::string&, const std::string&) override {}
    void Error(const std::string& text, const std::string&) override { Errors.push_back(text); }
    void Warning(const std::string&, const std::string&) override {}
};
