// Where the programs under test are: each test program compiles this with
// the paths of its own, so that the tests it shares with the other builds of
// a program are compiled once.  Declared in program.hpp.
extern const char *const spanstat_path = SPANSTAT;
extern const char *const gcdloop_path = GCDLOOP;
extern const char *const widest = WIDEST;
extern const char *const spanstat_builds = SPANSTAT_BUILDS;
