// The base of the program's own exceptions: one type to catch for "one of ours", whichever
// library threw it. Standard C++ only, so that the engines can use it too.
#pragma once

#include <stdexcept>

class ETessalyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
