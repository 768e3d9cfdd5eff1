#pragma once
// Raised by the plane slicer for an object it was never meant to cut; the
// slicing layer catches it and logs it.
#include <stdexcept>
#include <string>

class NotSupportedException : public std::logic_error {
public:
    explicit NotSupportedException(const std::string& message) : std::logic_error(message) {}
};
