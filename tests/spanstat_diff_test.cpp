// Compares spanstat's report on generated files with a plain byte-by-byte
// tally written here, over random bytes of every value, over words placed
// across the borders a fast scanner might work in (8 and 64 bytes, the read
// buffer), at the very start and end of the file, and of the lengths where
// its fixed steps end, and over words packed as densely as they come.
#include "child.hpp"
#include "texts.hpp"

#include <array>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace fs = std::filesystem;

namespace
{

const std::string bin = spanstat_path;
constexpr std::size_t kib = 1024;
constexpr std::size_t buffer = 1024 * kib; // the program's read size

bool word_byte(unsigned char c)
{
	return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') ||
	       (c >= 'a' && c <= 'z');
}

std::string reference(const std::string &text)
{
	std::array<std::uint64_t, 100> tally{};
	std::size_t len = 0;
	for (std::size_t i = 0; i <= text.size(); i++) {
		if (i < text.size() &&
		    word_byte(static_cast<unsigned char>(text[i]))) {
			len++;
			continue;
		}
		if (len >= 1 && len <= 99)
			tally[len]++;
		len = 0;
	}
	std::string out = prompt + head;
	for (std::size_t l = 1; l <= 99; l++)
		if (tally[l] > 0)
			out += "Wortlaenge " + std::to_string(l) + ": " +
			       std::to_string(tally[l]) + "\n";
	return out;
}

using Rng = std::mt19937_64;

// A byte of the kind asked for, each of its kind as likely, drawn from a
// table of the kind with one number of the generator: the files of the
// rows are megabytes, made in every suite for every build.
unsigned char pick(Rng &rng, bool word)
{
	static const auto kinds = [] {
		std::array<std::string, 2> k;
		for (int c = 0; c <= 0xff; c++)
			k[word_byte(static_cast<unsigned char>(c))] +=
			    static_cast<char>(c);
		return k;
	}();
	const std::string &kind = kinds[word];
	return static_cast<unsigned char>(kind[rng() % kind.size()]);
}

// Eight bytes from each number of the generator.
std::string random_bytes(std::size_t n, Rng &rng)
{
	std::string s(n, '\0');
	for (std::size_t i = 0; i < n; i += 8) {
		std::uint64_t r = rng();
		for (std::size_t j = i; j < std::min(n, i + 8); j++, r >>= 8)
			s[j] = static_cast<char>(r);
	}
	return s;
}

// Alternating runs of word and separator bytes, the words up to maxlen long.
std::string soup(std::size_t n, std::size_t maxlen, Rng &rng)
{
	std::string s;
	while (s.size() < n) {
		std::size_t len = 1 + rng() % (rng() % 4 == 0 ? maxlen : 12);
		for (std::size_t i = 0; i < len; i++)
			s += static_cast<char>(pick(rng, true));
		for (std::size_t i = 1 + rng() % 3; i > 0; i--)
			s += static_cast<char>(pick(rng, false));
	}
	s.resize(n);
	return s;
}

// Words of one length, each after one separator, as dense as they come.
std::string dense(std::size_t len, std::size_t n, Rng &rng)
{
	std::string s;
	while (s.size() < n) {
		s += static_cast<char>(pick(rng, false));
		for (std::size_t i = 0; i < len; i++)
			s += static_cast<char>(pick(rng, true));
	}
	return s;
}

// Separators with a word of each given length ending just before, at and
// just after each border, and a word at the very start and end.
std::string placed(std::size_t border, std::size_t n, Rng &rng)
{
	std::string s(n, '\0');
	for (auto &c : s)
		c = static_cast<char>(pick(rng, false));
	auto put = [&](std::size_t at, std::size_t len) {
		for (std::size_t i = at; i < at + len && i < n; i++)
			s[i] = static_cast<char>(pick(rng, true));
	};
	constexpr std::size_t lens[] = {1,  2,  3,  7,  8,  9,   15,  16, 17,
	                                62, 63, 64, 65, 99, 100, 101, 130};
	std::size_t b = border, li = 0;
	while (b + border < n) {
		std::size_t len = lens[li++ % std::size(lens)];
		std::size_t shift =
		    li % 3; // the word ends 1 before, at or 1 after
		if (b + shift > len + 1)
			put(b + shift - len - 1, len);
		b += std::max(border, 2 * len + 8);
	}
	put(0, lens[li % std::size(lens)]);
	std::size_t last = lens[(li + 3) % std::size(lens)];
	put(n - last, last);
	return s;
}

// A case is its name and how to make its bytes; the bytes are made by the
// test that runs it, from a generator seeded with the name, so that they are
// the same in every run and listing the tests costs nothing.
struct Case {
	std::string name;
	std::function<std::string(Rng &)> make;
};

std::vector<Case> cases()
{
	std::vector<Case> v;
	for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{63},
	                      std::size_t{64}, std::size_t{65}, 4 * kib + 7,
	                      buffer - 1, buffer, buffer + 1, 3 * buffer + 333})
		v.push_back({"RandomBytes" + std::to_string(n),
		             [n](Rng &rng) { return random_bytes(n, rng); }});
	for (std::size_t maxlen : {16u, 70u, 120u, 300u})
		for (std::size_t n : {5 * kib, buffer + 100, 2 * buffer + 4321})
			v.push_back(
			    {"Soup" + std::to_string(maxlen) + "_" +
			         std::to_string(n),
			     [=](Rng &rng) { return soup(n, maxlen, rng); }});
	for (std::size_t border : {8u, 64u, 256u})
		v.push_back(
		    {"Placed" + std::to_string(border), [border](Rng &rng) {
			     return placed(border, 64 * kib + 5, rng);
		     }});
	v.push_back({"PlacedAtBuffer", [](Rng &rng) {
		             return placed(buffer, 3 * buffer + 64, rng);
	             }});
	// Long enough for every counter of the scan to fill and be emptied
	// many times over.
	for (std::size_t len : {1u, 2u, 3u, 6u, 7u, 16u, 17u})
		v.push_back({"Dense" + std::to_string(len), [len](Rng &rng) {
			             return dense(len, 600 * kib, rng);
		             }});
	v.push_back({"OneWordWholeFile",
	             [](Rng &) { return std::string(buffer + 9, 'x'); }});
	v.push_back({"Exactly99AtEnd", [](Rng &) {
		             return std::string(buffer - 9, '.') +
		                    std::string(99, 'z');
	             }});
	return v;
}

class Differential : public testing::TestWithParam<Case>
{
};

void PrintTo(const Case &c, std::ostream *os)
{
	*os << c.name;
}

TEST_P(Differential, MatchesReferenceTally)
{
	fs::path dir = scratch_dir("spanstat-diff");
	const std::string &name = GetParam().name;
	std::seed_seq seed(name.begin(), name.end());
	Rng rng(seed);
	const std::string text = GetParam().make(rng);
	{
		std::ofstream f(dir / "in", std::ios::binary);
		f.write(text.data(), static_cast<std::streamsize>(text.size()));
	}
	Result r = run(bin, "in\n", dir);
	fs::remove_all(dir);
	EXPECT_EQ(r, expect(reference(text), "", 0)) << text.size() << " bytes";
}

INSTANTIATE_TEST_SUITE_P(Generated, Differential, testing::ValuesIn(cases()),
                         [](const auto &row) { return row.param.name; });

} // namespace
