// byteloop: the yardstick of bench/, not a program to ship.  It does
// spanstat's job the way a newcomer would write it first: one byte at a
// time, a lookup in a table of word bytes, and a tally when a word ends.
// Plain on purpose (no unrolling, no SIMD, no tricks), built -O2, so that
// spanstat's builds can be compared against it on every processor, in time
// (bench/run.sh) and in instructions (bench/insn.sh).
//
// It asks as spanstat does and prints the same report: the name is the
// first white-space-delimited word of standard input (at most 255 bytes),
// the file is read with read() into a fixed buffer of 1 MiB, and words of
// 1 to 99 bytes are tallied in 64-bit counters, longer ones not.  It does
// not match spanstat in the dialogue's corners (what is left unread after
// the name's line, its messages for every failure), nor on a 32-bit system
// for a word of 4 GiB or more, whose length wraps.

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace
{

constexpr std::size_t len_max = 99;

// Whether a byte is part of a word: the ASCII letters and digits.
constexpr std::array<bool, 256> word_bytes = [] {
	std::array<bool, 256> t{};
	for (int c = 0; c < 256; c++)
		t[static_cast<std::size_t>(c)] = (c >= '0' && c <= '9') ||
		                                 (c >= 'A' && c <= 'Z') ||
		                                 (c >= 'a' && c <= 'z');
	return t;
}();

unsigned char buf[1024 * 1024];

int fail(const char *what)
{
	std::fprintf(stderr, "%s: %s\n", what, std::strerror(errno));
	return 1;
}

} // namespace

int main()
{
	std::fputs("Bitte gib den Dateinamen ein (z.B. text.txt oder Pfad): ",
	           stdout);
	std::fflush(stdout);
	char name[256];
	if (std::scanf("%255s", name) != 1) {
		std::fputs("\n", stdout);
		std::fflush(stdout);
		std::fputs("Fehler: Kein Dateiname eingegeben.\n", stderr);
		return 1;
	}
	int fd = open(name, O_RDONLY);
	if (fd < 0)
		return fail("Fehler beim oeffnen der Datei");

	std::uint64_t tally[len_max + 1] = {};
	std::size_t len = 0; // of the word read so far
	for (;;) {
		ssize_t n = read(fd, buf, sizeof buf);
		if (n < 0)
			return fail("Fehler beim lesen der Datei");
		if (n == 0)
			break;
		for (std::size_t i = 0; i < static_cast<std::size_t>(n); i++) {
			if (word_bytes[buf[i]]) {
				len++;
			} else {
				if (len >= 1 && len <= len_max)
					tally[len]++;
				len = 0;
			}
		}
	}
	if (len >= 1 && len <= len_max)
		tally[len]++;
	close(fd);

	std::fputs("\nHaeufigkeitsverteilung der Wortlaengen:\n", stdout);
	for (std::size_t i = 1; i <= len_max; i++)
		if (tally[i] > 0)
			std::printf("Wortlaenge %d: %llu\n",
			            static_cast<int>(i),
			            static_cast<unsigned long long>(tally[i]));
	if (std::fflush(stdout) != 0)
		return fail("Fehler beim schreiben der Ausgabe");
	return 0;
}
