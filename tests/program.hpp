// What the platform the programs were built for does differently, and how
// they are started there: through the emulator of a cross build (wine,
// qemu-user), which the build hands in as EMULATOR, its words split at '|'.
#pragma once

#include <chrono>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

inline std::vector<std::string> emulator()
{
	std::vector<std::string> words;
	std::string_view e = EMULATOR;
	while (!e.empty()) {
		auto bar = e.find('|');
		words.emplace_back(e.substr(0, bar));
		e.remove_prefix(bar == e.npos ? e.size() : bar + 1);
	}
	return words;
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

// The programs under test, from programs.cpp: their paths (empty where a
// test program has none), and whether the build under test is the one for
// processors with AVX2.
extern const char *const spanstat_path;
extern const char *const gcdloop_path;
extern const bool needs_avx2;

// Whether the processor runs the path that the build under test is for;
// where it does not, the build takes a path that another build covers.
inline bool path_runs()
{
#ifdef __x86_64__
	return !needs_avx2 || __builtin_cpu_supports("avx2");
#else
	return !needs_avx2;
#endif
}

#define SKIP_UNLESS_PATH_RUNS()                                                \
	do {                                                                   \
		if (!path_runs())                                              \
			GTEST_SKIP() << "this processor has no avx2, so the "  \
			                "build would take another path";       \
	} while (0)
