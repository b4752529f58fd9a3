// Where the programs under test are, and what runs them: each test program
// compiles this with the paths of its own, so that the tests it shares with
// the other builds of a program are compiled once.  Declared in
// program.hpp.
extern const char *const spanstat_path = SPANSTAT;
extern const char *const gcdloop_path = GCDLOOP;
extern const char *const twin_path = TWIN;
extern const char *const spanstat_builds = SPANSTAT_BUILDS;
extern const char *const emulator_words = EMULATOR;
extern const char *const processor_units = UNITS;
extern const char *const nm = NM;
