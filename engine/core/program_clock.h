#pragma once
// How long the program has been running, for start-up figures. The clock
// starts as the program's own static data is set up: after the system has
// loaded and linked the shared libraries, so that part is not counted.
namespace eng {

double secondsSinceProgramStart();
// Wall-clock time now, seconds since 1970 (to the microsecond), so that a
// launcher that noted the moment it started the program can count it all.
double unixSeconds();

}  // namespace eng
