// What the platform the programs were built for does differently, and how
// they are started there: through the emulator of a cross build (wine,
// qemu-user), which the build hands in as EMULATOR, its words split at '|'.
#pragma once

#include <chrono>
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#elif defined(__arm__)
#include <sys/auxv.h>
#endif
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <vector>

// The programs under test, from programs.cpp: their paths (empty where a
// test program has none), and the widest path of the build of spanstat
// under test, where the processor may lack it ("AVX2", "NEON"); the words
// of what starts them, and the paths that the processor it models lacks,
// each split at '|'; and the nm that lists their symbols.  A test program
// of several builds of spanstat has them all in spanstat_builds, each as
// name=widest=path, split at '|'.
extern const char *const spanstat_path;
extern const char *const gcdloop_path;
extern const char *const widest;
extern const char *const spanstat_builds;
extern const char *const emulator_words;
extern const char *const lacked;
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
	std::string name, widest, path;
};

inline void PrintTo(const Build &b, std::ostream *os)
{
	*os << b.name;
}

inline std::vector<Build> builds()
{
	std::vector<Build> all;
	for (const std::string &item : split(spanstat_builds)) {
		std::string_view entry = item;
		auto name_end = entry.find('=');
		auto widest_end = entry.find('=', name_end + 1);
		all.push_back({std::string(entry.substr(0, name_end)),
		               std::string(entry.substr(
		                   name_end + 1, widest_end - name_end - 1)),
		               std::string(entry.substr(widest_end + 1))});
	}
	return all;
}

// Whether the processor runs the widest path of a build (by default the
// one under test), as the build itself decides; where it does not, the
// build takes a path that another build covers.  A processor that qemu
// models has every unit but those the suite says it lacks; the others are
// this machine's, x86 natively or under wine, or ARM where the tests run
// there.
inline bool path_runs(std::string_view path = widest)
{
	for (const std::string &lacks : split(lacked))
		if (lacks == path)
			return false;
#if defined(__x86_64__) || defined(__i386__)
	unsigned id[4];
	bool avx2 =
	    __get_cpuid(0x80000001, id, id + 1, id + 2, id + 3) &&
	    (id[2] & bit_LZCNT) != 0 && __builtin_cpu_supports("avx2") &&
	    __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2");
	if (path == "SSE2")
		return __builtin_cpu_supports("sse2");
	if (path == "AVX2")
		return avx2;
	if (path == "AVX-512")
		return avx2 && __builtin_cpu_supports("avx512f") &&
		       __builtin_cpu_supports("avx512bw") &&
		       __builtin_cpu_supports("avx512cd") &&
		       __builtin_cpu_supports("avx512vpopcntdq") &&
		       __builtin_cpu_supports("avx512vbmi");
#elif defined(__arm__)
	if (path == "NEON")
		return (getauxval(AT_HWCAP) & HWCAP_ARM_NEON) != 0;
#endif
	return true;
}

#define SKIP_UNLESS_PATH_RUNS()                                                \
	do {                                                                   \
		if (!path_runs())                                              \
			GTEST_SKIP() << "this processor has no " << widest;    \
	} while (0)
