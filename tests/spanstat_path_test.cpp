// The path that a build of spanstat takes, as its twin names it, against
// the vector units of the processor: the widest of the build's paths that
// the processor has, never a narrower one.  The units come from the suite
// for qemu's models, and for this machine from the kernel (/proc/cpuinfo,
// the auxiliary vector on POWER), not from the checks that spanstat makes.
#include "child.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>
#if defined(__powerpc64__)
#include <sys/auxv.h>
#endif

namespace
{

struct Paths {
	std::string taken;  // on this processor
	std::string widest; // on one with every unit the build takes
};

// What the twin of a build says, run on an empty file.
Paths ask(const std::string &twin)
{
	std::filesystem::path dir = scratch_dir("spanstat-path");
	std::ofstream(dir / "leer").close();
	Result r = run(twin, "leer\n", dir.string());
	std::filesystem::remove_all(dir);
	Paths p;
	std::string_view err = r.err;
	while (!err.empty()) {
		auto end = err.find('\n');
		std::string_view line = err.substr(0, end);
		if (line.ends_with('\r'))
			line.remove_suffix(1);
		for (auto [field, key] :
		     {std::pair{&p.taken, "path: "}, {&p.widest, "widest: "}})
			if (line.starts_with(key))
				*field =
				    line.substr(std::string_view(key).size());
		err.remove_prefix(end == err.npos ? err.size() : end + 1);
	}
	EXPECT_TRUE(r.status == 0 && !p.taken.empty() && !p.widest.empty())
	    << twin << " names no path: " << r;
	return p;
}

// The units the kernel lists for this machine that a path of spanstat
// takes, under the names of the paths.
std::vector<std::string> units_here()
{
	std::ifstream info("/proc/cpuinfo");
	std::string line, flags;
	while (std::getline(info, line))
		if (line.starts_with("flags") || line.starts_with("Features")) {
			flags = " " + line.substr(line.find(':') + 1) + " ";
			break;
		}
	auto has = [&](std::initializer_list<const char *> all) {
		return std::all_of(all.begin(), all.end(), [&](const char *f) {
			return flags.find(" " + std::string(f) + " ") !=
			       std::string::npos;
		});
	};
	std::vector<std::string> units;
	if (has({"sse2"}))
		units.push_back("SSE2");
	if (has({"avx2", "bmi1", "bmi2", "abm"}))
		units.push_back("AVX2");
	if (has({"avx512f", "avx512bw", "avx512cd", "avx512vbmi",
	         "avx512_vpopcntdq"}))
		units.push_back("AVX-512");
	if (has({"neon"}) || has({"asimd"}))
		units.push_back("NEON");
#if defined(__powerpc64__)
	if ((getauxval(AT_HWCAP) & PPC_FEATURE_HAS_VSX) != 0)
		units.push_back("VSX");
#endif
	return units;
}

std::vector<std::string> units()
{
	if (std::string_view(processor_units).empty())
		return units_here();
	std::vector<std::string> named = split(processor_units);
	std::erase(named, "none");
	return named;
}

// The paths of each kind of processor, widest first: a build takes the
// first of them, from its widest on, whose unit the processor has.
const std::vector<std::vector<std::string>> orders = {
    {"AVX-512", "AVX2", "SSE2", "machine words"},
    {"NEON", "machine words"},
    {"VSX", "machine words"},
    {"machine words"}};

std::string widest_of(const std::string &widest, std::vector<std::string> have)
{
	have.push_back("machine words");
	for (const auto &order : orders) {
		auto from = std::find(order.begin(), order.end(), widest);
		for (auto p = from; p != order.end(); p++)
			if (std::find(have.begin(), have.end(), *p) !=
			    have.end())
				return *p;
	}
	return "no path that the tests know: " + widest;
}

TEST(Path, IsTheWidestThatTheProcessorHas)
{
	Paths p = ask(twin_path);
	std::vector<std::string> have = units();
	std::ostringstream list;
	for (const std::string &u : have)
		list << " " << u;
	EXPECT_EQ(p.taken, widest_of(p.widest, have))
	    << "the build's widest path is " << p.widest
	    << "; the processor has:" << list.str();
}

} // namespace
