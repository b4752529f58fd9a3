// Which path of its scan a build of spanstat takes on the processor of the
// run, as its twin (NAME-path, built from the same source) names it on
// standard error, so that the tests ask the build instead of telling it
// themselves.
#pragma once

#include "child.hpp"

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>

struct Paths {
	std::string taken;  // on this processor
	std::string widest; // on one with every unit the build takes
	bool operator==(const Paths &) const = default;
};

// What the twin of a build says, asked once a test program; a build of a
// single path has no twin.
inline Paths paths(const std::string &twin)
{
	static std::map<std::string, Paths> known;
	if (twin.empty() || known.count(twin))
		return known[twin];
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
	return known[twin] = p;
}

// The builds with fewer paths than spanstat are there for the paths below
// its widest: where the processor lacks the widest path of one of them, it
// takes a path that another build covers, and its tests of the scan skip.
// spanstat, the program that is shipped, runs them on every processor.
// The path a build lacks here, where they skip; empty where they run.
inline std::string lacked(const std::string &name, const std::string &twin)
{
	Paths p = paths(twin);
	return name != "spanstat" && p.taken != p.widest ? p.widest : "";
}

#define SKIP_UNLESS_WIDEST_PATH()                                              \
	do {                                                                   \
		std::string no = lacked(                                       \
		    std::filesystem::path(spanstat_path).stem().string(),      \
		    twin_path);                                                \
		if (!no.empty())                                               \
			GTEST_SKIP() << "this processor has no " << no;        \
	} while (0)
