// What the platform the programs were built for does differently, and how
// they are started there: through the emulator of a cross build (wine,
// qemu-user), which the build hands in as EMULATOR, its words split at '|'.
#pragma once

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

// The programs under test, from programs.cpp: their paths (empty where a
// test program has none), and the twin of the build of spanstat under test
// that names the path it takes (empty where it has a single path); the
// words of what starts them, and the vector units of the processor that it
// is or models (empty: this machine), each split at '|'; and the nm that
// lists their symbols.  A test program of several builds of spanstat has
// them all in spanstat_builds, each as name=path, split at '|'.
extern const char *const spanstat_path;
extern const char *const gcdloop_path;
extern const char *const twin_path;
extern const char *const spanstat_builds;
extern const char *const emulator_words;
extern const char *const processor_units;
extern const char *const nm;

// The items of a list as the build hands it over, split at '|'.
inline std::vector<std::string> split(std::string_view list)
{
	std::vector<std::string> items;
	while (!list.empty()) {
		auto bar = list.find('|');
		items.emplace_back(list.substr(0, bar));
		list.remove_prefix(bar == list.npos ? list.size() : bar + 1);
	}
	return items;
}

inline std::vector<std::string> emulator()
{
	return split(emulator_words);
}

inline constexpr bool windows = WINDOWS;

// Windows ends the lines of its standard streams in CR LF.
inline std::string lines(std::string_view s)
{
	std::string r;
	for (char c : s) {
		if (c == '\n' && windows)
			r += '\r';
		r += c;
	}
	return r;
}

// A row's text where Windows says it otherwise.
inline std::string on_windows(std::string elsewhere, std::string there)
{
	return windows ? there : elsewhere;
}

// An emulator needs its time to start: a deadline that a native program
// must meet is longer by this much for an emulated one.
inline std::chrono::milliseconds startup()
{
	return std::chrono::milliseconds(emulator().empty() ? 0 : 5000);
}

#define SKIP_ON_WINDOWS(why)                                                   \
	do {                                                                   \
		if (windows)                                                   \
			GTEST_SKIP() << "not on Windows: " << why;             \
	} while (0)

struct Build {
	std::string name, path;
};

inline void PrintTo(const Build &b, std::ostream *os)
{
	*os << b.name;
}

inline std::vector<Build> builds()
{
	std::vector<Build> all;
	for (const std::string &item : split(spanstat_builds)) {
		auto name_end = item.find('=');
		all.push_back(
		    {item.substr(0, name_end), item.substr(name_end + 1)});
	}
	return all;
}
