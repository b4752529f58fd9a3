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

// Skips the test where the processor lacks what the build under test is
// for (NEEDS_CPU): it would then run a path that another build covers.
#ifdef NEEDS_CPU
#define SKIP_UNLESS_PATH_RUNS()                                                \
	do {                                                                   \
		if (!__builtin_cpu_supports(NEEDS_CPU))                        \
			GTEST_SKIP()                                           \
			    << "this processor has no " NEEDS_CPU              \
			       ", so the build would take another path";       \
	} while (0)
#else
#define SKIP_UNLESS_PATH_RUNS()                                                \
	do {                                                                   \
	} while (0)
#endif
