// A measurement in a process of its own: the program registers its commands once a process, so each start of it
// that a benchmark times is forked.
#pragma once

#include <functional>

/// What a measurement in a process of its own gives back: below zero where it could not give a figure.
struct ChildFigures {
    double seconds = -1;
    double memory_kib = -1;
};

/// The figures that the work gives in a forked child; below zero when the child could not give them. What the work
/// throws is written to the error output.
ChildFigures in_child(const std::function<ChildFigures()>& work);

/// The same for a work that gives one figure.
double in_child(const std::function<double()>& work);
