// spanstat: asks for the name of a file, reads it once and prints how many
// words of each length from 1 to 99 it holds.
//
// A word is a maximal run of ASCII letters and digits anywhere in the file;
// every other byte (white space, punctuation, control characters, zero
// bytes, every byte from 0x80 up) separates words, so umlauts and other
// non-ASCII letters split a word in any encoding.  Deliberate limits: the
// name is the first white-space-delimited word of the input, so a name with
// a blank cannot be given, and a name longer than 255 bytes is refused;
// words of 100 or more characters are not counted.  Memory is fixed: one
// read buffer, whatever the size of the file.

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
using count = unsigned; // what read and write take there
#else
#include <poll.h>
using count = std::size_t;
#endif
#if defined(__x86_64__) && !defined(SPANSTAT_PORTABLE)
#include <emmintrin.h>
#endif

// On x86-64, GCC also builds the program for processors with AVX2, BMI
// and POPCNT, and the loader starts the build that fits the machine.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) &&         \
    !defined(SPANSTAT_PORTABLE)
__attribute__((target_clones("arch=x86-64-v3", "default")))
#endif
int main()
{
	constexpr std::size_t name_max = 255;
	constexpr std::size_t line_block = 4096;
	constexpr std::size_t buf_size = 256 * 1024;
	constexpr std::size_t len_max = 99;
	constexpr std::size_t uncounted = len_max + 1;
	constexpr std::size_t report_size = 4096; // heading, 99 lines of <= 36

	auto fail = [](const char *what) {
		std::fprintf(stderr, "%s: %s\n", what, std::strerror(errno));
		return 1;
	};
	// Streams inherited in non-blocking mode are waited on, not given up.
	auto ready = [](int fd, bool out) {
#ifdef _WIN32
		(void)fd, (void)out;
		return false; // no standard stream is non-blocking there
#else
		pollfd p{fd, static_cast<short>(out ? POLLOUT : POLLIN), 0};
		return poll(&p, 1, -1) >= 0 || errno == EINTR;
#endif
	};
	auto get = [&](int fd, void *p, std::size_t n) {
		ssize_t r;
		while (
		    (r = read(fd, p, static_cast<count>(n))) < 0 &&
		    (errno == EINTR || (errno == EAGAIN && ready(fd, false))))
			;
		return r;
	};
	auto put = [&](const char *s, std::size_t n) {
		while (n > 0) {
			ssize_t w =
			    write(STDOUT_FILENO, s, static_cast<count>(n));
			if (w < 0 &&
			    (errno == EINTR ||
			     (errno == EAGAIN && ready(STDOUT_FILENO, true))))
				continue;
			if (w < 0)
				return false;
			s += w;
			n -= static_cast<std::size_t>(w);
		}
		return true;
	};
	auto iswhite = [](int c) {
		return c == ' ' || (c >= '\t' && c <= '\r');
	};

	constexpr std::string_view prompt =
	    "Bitte gib den Dateinamen ein (z.B. text.txt oder Pfad): ";
	if (!put(prompt.data(), prompt.size()))
		return fail("Fehler beim schreiben der Ausgabe");

	// The whole line that holds the name is read, so that nothing typed
	// after the name goes to whoever reads standard input next: at a
	// terminal, the user's shell.  What follows that line stays unread.
	// A regular file is read a block at a time and set back to just past
	// the line; a pipe or a terminal is read a byte at a time, the only
	// way not to take more.
	struct stat st;
	bool seekable = fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode);
	char line[line_block];
	std::size_t pos = 0, fill = 0;
	bool failed = false;
	auto next = [&]() -> int {
		if (pos == fill) {
			ssize_t r =
			    get(STDIN_FILENO, line, seekable ? sizeof line : 1);
			failed = r < 0;
			if (r <= 0)
				return EOF;
			pos = 0;
			fill = static_cast<std::size_t>(r);
		}
		return static_cast<unsigned char>(line[pos++]);
	};
	char name[name_max + 1];
	std::size_t namelen = 0;
	bool toolong = false;
	int c;
	while ((c = next()) != EOF && iswhite(c))
		;
	for (; c != EOF && !iswhite(c); c = next()) {
		if (namelen == name_max) {
			toolong = true;
			break;
		}
		name[namelen++] = static_cast<char>(c);
	}
	while (c != EOF && c != '\n')
		c = next();
	if (failed)
		return fail("Fehler beim lesen der Eingabe");
	if (pos < fill)
		lseek(STDIN_FILENO, -static_cast<off_t>(fill - pos), SEEK_CUR);
	if (namelen == 0) {
		std::fputs("Fehler: Kein Dateiname eingegeben.\n", stderr);
		return 1;
	}
	name[namelen] = '\0';

	// A cut name could open another file than the one typed, and a zero
	// byte would cut it as well; no file has such a name.
	int fd = -1;
	if (toolong)
		errno = ENAMETOOLONG;
	else if (std::strlen(name) != namelen)
		errno = EINVAL;
	else
		while ((fd = open(name, O_RDONLY)) < 0 && errno == EINTR)
			;
	if (fd < 0)
		return fail("Fehler beim oeffnen der Datei");

	// The file is scanned in blocks of 64 bytes, each turned into a mask
	// with bit i set where byte i is a letter or a digit.  The compilers'
	// vector extensions classify 32 bytes at once: adding 0x80 - 'a' moves
	// the range 'a' to 'z' to the bottom of the signed bytes, so that one
	// signed compare tests it (setting bit 5 folds upper case onto lower
	// case), and the same for '0' to '9'.
	constexpr std::size_t block = 64;
	constexpr std::size_t half = block / 2;
	using bytes = unsigned char __attribute__((vector_size(half)));
	using sbytes = signed char __attribute__((vector_size(half)));
	auto classify = [](const unsigned char *p) -> std::uint64_t {
		bytes v;
		std::memcpy(&v, p, sizeof v);
		auto letter = (sbytes)((v | 0x20) + (0x80 - 'a')) < -128 + 26;
		auto digit = (sbytes)(v + (0x80 - '0')) < -128 + 10;
		auto is = letter | digit;
		unsigned char top[half];
		std::memcpy(top, &is, sizeof top);
#if defined(__x86_64__) && !defined(SPANSTAT_PORTABLE)
		__m128i lo, hi;
		std::memcpy(&lo, top, sizeof lo);
		std::memcpy(&hi, top + sizeof lo, sizeof hi);
		return static_cast<unsigned>(_mm_movemask_epi8(lo)) |
		       std::uint64_t{
		           static_cast<unsigned>(_mm_movemask_epi8(hi))}
		           << sizeof lo;
#else
		// A multiply moves the top bits of eight bytes into the top
		// byte, each to its own place and without carries.
		constexpr std::uint64_t tops = 0x8080808080808080;
		constexpr std::uint64_t gather = 0x0002040810204081;
		std::uint64_t m = 0;
		for (std::size_t i = 0; i < half; i += 8) {
			std::uint64_t x;
			std::memcpy(&x, top + i, sizeof x);
			if constexpr (std::endian::native == std::endian::big)
				x = __builtin_bswap64(x);
			m |= ((x & tops) * gather >> 56) << i;
		}
		return m;
#endif
	};

	// A word that touches an end of its block is followed in run, the
	// length it has reached (at most 100: no longer word is counted), and
	// tallied when it ends.  The words inside a block are counted with bit
	// operations: w marks the first byte of every word at least k long;
	// dropping those whose byte k is no word character leaves the words
	// at least k + 1 long.  So atleast[k] counts the words of length k or
	// more, and a fixed number of steps covers nearly every block without
	// a branch.  (A rotation serves as the shift: what it wraps around
	// lies past the end of every word inside the block.)
	constexpr unsigned fixed_steps = 12;
	// Room for a run of 100 and a block more, so that no index is clamped.
	std::uint64_t tally[uncounted + block] = {}; // words touching a border
	std::uint64_t atleast[block + 1] = {};       // words inside a block
	std::uint64_t run = 0;

	// Bytes short of a block wait at the front of the buffer for the next
	// read; at the end of the file they are padded with separators, which
	// also ends a word still open.
	alignas(block) static unsigned char buf[buf_size + block];
	std::size_t have = 0;
	posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
	for (bool more = true; more;) {
		ssize_t r = get(fd, buf + have, buf_size);
		if (r < 0) {
			fail("Fehler beim lesen der Datei");
			close(fd);
			return 1;
		}
		std::size_t n = have + static_cast<std::size_t>(r), i = 0;
		if (r == 0) {
			std::memset(buf + have, 0, block - have);
			n = block;
			more = false;
		}
		for (; i + block <= n; i += block) {
			std::uint64_t m = classify(buf + i) |
			                  classify(buf + i + half) << half;
			if (m == ~std::uint64_t{0}) {
				run = std::min<std::uint64_t>(run + block,
				                              uncounted);
				continue;
			}
			tally[run +
			      static_cast<unsigned>(std::countr_one(m))]++;
			run = static_cast<unsigned>(std::countl_one(m));

			// m + 1 clears the run at the bottom, the shift the one
			// at the top: what is left are the words inside.
			std::uint64_t in =
			    m & (m + 1) & (~std::uint64_t{0} >> run);
			std::uint64_t w = in & ~(in << 1);
			auto step = [&](unsigned k) {
				atleast[k] +=
				    static_cast<unsigned>(std::popcount(w));
				w &= std::rotr(in, static_cast<int>(k));
			};
			unsigned k = 1;
#pragma GCC unroll fixed_steps
			for (; k <= fixed_steps; k++)
				step(k);
			while (w != 0)
				step(k++);
		}
		have = n - i;
		std::memmove(buf, buf + i, have);
	}
	close(fd);

	char report[report_size];
	int len = std::snprintf(report, sizeof report,
	                        "\nHaeufigkeitsverteilung der Wortlaengen:\n");
	for (std::size_t i = 1; i <= len_max; i++) {
		std::uint64_t sum = tally[i];
		if (i < block)
			sum += atleast[i] - atleast[i + 1];
		if (sum > 0)
			len += std::snprintf(report + len,
			                     sizeof report -
			                         static_cast<std::size_t>(len),
			                     "Wortlaenge %d: %" PRIu64 "\n",
			                     static_cast<int>(i), sum);
	}
	// A report that did not arrive is a failure, not a success.
	if (!put(report, static_cast<std::size_t>(len)))
		return fail("Fehler beim schreiben der Ausgabe");
	return 0;
}
