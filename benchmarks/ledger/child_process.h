// A measurement in a process of its own: the program registers its commands once a process, so each start of it
// that a benchmark times is forked.
#pragma once

#include <functional>

/// The figure that the work gives in a forked child; below zero when the child could not give it. What the work
/// throws is written to the error output.
double in_child(const std::function<double()>& work);
