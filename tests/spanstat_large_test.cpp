// Files past 4 GiB, opened by name: where off_t, or a size or an offset the
// program keeps, has 32 bits, such a file fails to open or is counted
// wrong.  The files are sparse: the few words are written at their offsets
// and the rest is a hole, which takes next to no disk and reads as zero
// bytes, which separate words.  Reading 4 GiB still takes seconds, more on
// a 32-bit processor, and the kernel fills the page cache with the zeros of
// the hole, which takes the first reader several seconds more; so every
// build of spanstat reads the same file, the first alone, the others from
// the page cache it filled, all at once.
#include "child.hpp"
#include "texts.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr std::uint64_t mib = std::uint64_t{1} << 20;
constexpr std::uint64_t gib = std::uint64_t{1} << 30;

struct Piece {
	std::uint64_t at;
	std::string_view bytes;
};

struct Sparse {
	const char *what;
	std::vector<Piece> pieces; // the last one ends the file
	std::string report;        // the lines after the heading
};

void PrintTo(const Sparse &s, std::ostream *os)
{
	*os << s.what;
}

// How much of the disk a file takes.
std::uint64_t on_disk(const fs::path &file)
{
	struct stat st;
	return stat(file.c_str(), &st) == 0
	           ? static_cast<std::uint64_t>(st.st_blocks) * 512
	           : 0;
}

bool put(const fs::path &file, const std::vector<Piece> &pieces)
{
	int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
	if (fd < 0)
		return false;
	bool ok = true;
	for (const Piece &p : pieces)
		ok = ok && pwrite(fd, p.bytes.data(), p.bytes.size(),
		                  static_cast<off_t>(p.at)) ==
		               static_cast<ssize_t>(p.bytes.size());
	return close(fd) == 0 && ok;
}

class LargeFile : public testing::TestWithParam<Sparse>
{
      protected:
	void SetUp() override
	{
		dir = scratch_dir("spanstat-large");
	}
	void TearDown() override
	{
		fs::remove_all(dir);
	}
	fs::path dir;
};

TEST_P(LargeFile, EveryBuildOpensAndCountsIt)
{
	// Where the file system has no holes, the file would fill gigabytes
	// of the disk; a file with a hole of 1 MiB tells first.
	ASSERT_TRUE(put(dir / "probe", {{mib, "x"}}));
	if (on_disk(dir / "probe") >= mib)
		GTEST_SKIP()
		    << "the file system of " << dir << " has no sparse files";
	ASSERT_TRUE(put(dir / "large", GetParam().pieces));
	EXPECT_LT(on_disk(dir / "large"), mib);
	// The name is in a file, which each build reads at once, without
	// waiting for this test to pass it on.
	ASSERT_TRUE(put(dir / "name", {{0, "large\n"}}));
	Options opt{.cwd = dir, .in_file = dir / "name"};
	std::vector<Build> all = builds();
	ASSERT_FALSE(all.empty());
	std::vector<std::unique_ptr<Child>> runs;
	auto finish = [&](std::size_t i) {
		EXPECT_EQ(runs[i]->finish(std::chrono::minutes(4)),
		          expect(prompt + head + GetParam().report, "", 0))
		    << all[i].name;
	};
	for (std::size_t i = 0; i < all.size(); i++) {
		runs.push_back(std::make_unique<Child>(all[i].path, opt));
		if (i == 0)
			finish(0);
	}
	for (std::size_t i = 1; i < all.size(); i++)
		finish(i);
}

INSTANTIATE_TEST_SUITE_P(
    Sparse, LargeFile,
    testing::Values(
        // Words at the start, across 2 GiB and 4 GiB, where a 32-bit
        // offset turns negative and wraps, and at the very end, 4 GiB
        // and 9 bytes in.
        Sparse{"WordsAcrossTwoAndFourGiB",
               {{0, "Anfang"},
                {2 * gib - 2, "Mitte"},
                {4 * gib - 3, "Grenze"},
                {4 * gib + 5, "Ende"}},
               "Wortlaenge 4: 1\nWortlaenge 5: 1\nWortlaenge 6: 2\n"}),
    by_what);

} // namespace
