// spanstat: asks for the name of a file, reads it once and prints how many
// words of each length from 1 to 99 it holds.
//
// A word is a maximal run of ASCII letters and digits anywhere in the file;
// every other byte (white space, punctuation, control characters, zero
// bytes, every byte from 0x80 up) separates words, so umlauts and other
// non-ASCII letters split a word in any encoding.  Deliberate limits: the
// name is the first white-space-delimited word of its line (on Windows, or
// what stands in double quotes there), so elsewhere a name with a blank
// cannot be given, and a name longer than 255 bytes (in UTF-8 when typed at
// a Windows console) is refused; words of 100 or more characters are not
// counted.  Memory is fixed: one read buffer, whatever the size of the
// file.

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <type_traits>
#include <unistd.h>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
using iosize = unsigned; // what read and write take there
constexpr bool windows = true;
#else
#include <poll.h>
using iosize = std::size_t;
constexpr bool windows = false;
#endif
// The scan has a path for each vector unit a processor may have, taken at
// start where the processor has one, and a path on machine words for those
// that have none.  Test builds leave the wider ones out (WIDEST, the bits of
// the widest vectors: 0 for machine words alone), or run the kernel at any
// width on portable vector code (PORTABLE, at LANES), and a build's twin
// names on standard error the path it takes (NAME_PATH, 1 there).
#if !defined(SPANSTAT_PORTABLE)
#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <immintrin.h>
#define SPANSTAT_X86
#elif defined(__aarch64__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#include <arm_neon.h>
#define SPANSTAT_NEON
#elif defined(__arm__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ &&         \
    (defined(__ARM_NEON) || !defined(__clang__))
// clang's arm_neon.h wants NEON for the whole file, so that without it
// clang builds the path on machine words alone.
#include <arm_neon.h>
#include <sys/auxv.h>
#define SPANSTAT_NEON32
#elif defined(__POWER8_VECTOR__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#include <altivec.h>
#define SPANSTAT_VSX
#elif !defined(SPANSTAT_WIDEST)
#define SPANSTAT_WIDEST 0 // no vector unit to take
#endif
#endif
#ifndef SPANSTAT_WIDEST
#define SPANSTAT_WIDEST 512
#endif
#ifndef SPANSTAT_LANES
#define SPANSTAT_LANES 2
#endif
#ifndef SPANSTAT_NAME_PATH
#define SPANSTAT_NAME_PATH 0
#endif
[[maybe_unused]] constexpr unsigned widest = SPANSTAT_WIDEST;
constexpr std::size_t portable_lanes = SPANSTAT_LANES;
constexpr bool name_path = SPANSTAT_NAME_PATH;
static_assert(portable_lanes == 2 || portable_lanes == 4 || portable_lanes == 8,
              "rows of 2 or 4 lanes count without popcount, of 8 with it");

// The "at least k" steps every block goes through; longer words are rare.
// A row of a single lane takes fewer: a step costs there as much for one
// block as it costs a vector for all of its row.  At namespace scope, since
// GCC 12 takes no local constant in a #pragma GCC unroll inside a lambda.
constexpr unsigned steps = 16, scalar_steps = 6;

// Unoptimised, the compilers call what they need not inline, and a vector
// passed or returned by value in such a call travels in the registers of
// the caller's instruction set but is looked for in those of the callee's
// (the ABI change GCC's -Wpsabi note warns of): an AVX-512 path would take
// garbage from a function built for the baseline, and an i686 path with
// SSE2 would crash.  So every lambda of the scan that has no target of its
// own is really_inline, even unoptimised, and no vector goes to a function
// of the standard library (__builtin_bit_cast, not std::bit_cast).  A
// path's primitives with a target cannot be (inlined into the kernel, which
// has none, they would not build), so they take their vectors by
// reference.  The tests check the symbols of every build for a function
// that takes or returns a vector by value.
#define really_inline __attribute__((always_inline))

// A type handed to a lambda as an argument, from which its template
// deduces it: a lambda's own template arguments cannot be given plainly.
template <class T> constexpr std::type_identity<T> type{};

int main()
{
	constexpr std::size_t name_max = 255, line_block = 4096;
	constexpr std::size_t len_max = 99, uncounted = len_max + 1;
	constexpr std::size_t buf_size = 1024 * 1024, report_size = 4096;
	constexpr std::string_view heading =
	    "\nHaeufigkeitsverteilung der Wortlaengen:\n";
	// The longest line; the terminator stands for its line end.
	constexpr auto longest = sizeof "Wortlaenge 99: 18446744073709551615";
	static_assert(report_size > heading.size() + len_max * longest,
	              "room for every length at the largest count");

	auto fail = [](const char *what) {
		std::fprintf(stderr, "%s: %s\n", what, std::strerror(errno));
		return 1;
	};
	// A call cut short by a signal is made again, and a stream inherited in
	// non-blocking mode is waited on, not given up.
	auto again = []([[maybe_unused]] int fd, [[maybe_unused]] bool out) {
#ifdef _WIN32
		// No standard stream is non-blocking there.
		return errno == EINTR;
#else
		// A poll cut short by a signal leaves EINTR as well.
		pollfd p{fd, static_cast<short>(out ? POLLOUT : POLLIN), 0};
		return (errno == EAGAIN && poll(&p, 1, -1) >= 0) ||
		       errno == EINTR;
#endif
	};
	auto get = [&](int fd, void *p, std::size_t n) {
		for (;;)
			if (ssize_t r = read(fd, p, static_cast<iosize>(n));
			    r >= 0 || !again(fd, false))
				return r;
	};
	auto put = [&](const char *s, std::size_t n) {
		for (ssize_t w; n > 0;)
			if ((w = write(STDOUT_FILENO, s,
			               static_cast<iosize>(n))) >= 0)
				s += w, n -= static_cast<std::size_t>(w);
			else if (!again(STDOUT_FILENO, true))
				return false;
		return true;
	};
	auto iswhite = [](int c) {
		return c == ' ' || (c >= '\t' && c <= '\r');
	};

	// The whole line that holds the name is read, so that nothing typed
	// after the name goes to whoever reads standard input next: at a
	// terminal, the user's shell.  What follows that line stays unread.
	// A regular file is read a block at a time and set back to just past
	// the line; a pipe or a terminal is read a byte at a time, the only
	// way not to take more.  So is a file or a pipe on Windows, where
	// standard input is text, whose length is not what it took from the
	// file; a console there is read by lines of what was typed.
	char line[line_block], name[name_max + 1];
	std::size_t pos = 0, fill = 0, namelen = 0;
	bool failed = false, toolong = false;
#ifdef _WIN32
	// At a console the name is read as the characters typed, whatever the
	// code pages, and kept as UTF-8 (at most 3 bytes for each unit of
	// UTF-16).  A read ends with its line, so what is typed after that
	// line stays for the next reader.  A name piped as UTF-16 is read the
	// same way, a unit at a time and as bytes: as text the C runtime would
	// end it at any unit with a byte 0x1a, and fold the bytes CR LF of two
	// units into one.
	HANDLE con = reinterpret_cast<HANDLE>(_get_osfhandle(STDIN_FILENO));
	DWORD mode, ids[2];
	bool console = GetConsoleMode(con, &mode) != 0, units = console;
	constexpr wchar_t eof_key = 0x1a, ctrl_c = 3; // Ctrl-Z, and Ctrl-C
	// Double-clicked in Explorer, the program gets a console of its own,
	// which closes when it ends and takes the result along.  So where
	// standard input is such a console, it waits for Enter before it ends,
	// whichever way it ends.  While it waits the keys are read raw:
	// Ctrl-C is one of them then, not a signal that would end the program
	// with another status, and Ctrl-Z ends the wait at once, as does a read
	// that fails or brings no key (some console hosts end a read so at
	// Ctrl-C).  Keys typed before the prompt are dropped, or one typed
	// ahead would end the wait unseen.
	if (console && GetConsoleProcessList(ids, 2) == 1)
		std::atexit([] {
			HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
			DWORD got = 0;
			wchar_t key = 0;
			SetConsoleMode(in, 0);
			FlushConsoleInputBuffer(in);
			std::printf("Zum Beenden die Eingabetaste druecken.");
			std::fflush(stdout);
			while (ReadConsoleW(in, &key, 1, &got, nullptr) &&
			       got == 1 && key != '\r' && key != ctrl_c &&
			       key != eof_key)
				;
		});
	wchar_t wide[line_block / 3];
	DWORD kept = 0; // a high surrogate whose low one is still to come
	bool ctrl_z = false;
	auto refill = [&]() -> ssize_t {
		if (!units)
			return get(STDIN_FILENO, line, 1);
		int n = 0;
		while (n == 0 && !ctrl_z) {
			DWORD got = 0;
			if (!console) {
				// A pipe gives a byte alone where its writer's
				// write ended inside a unit; only the end of
				// the input leaves a unit unfinished.
				auto *unit =
				    reinterpret_cast<char *>(wide + kept);
				for (ssize_t r, have = 0; have < 2; have += r)
					if ((r = get(STDIN_FILENO, unit + have,
					             static_cast<std::size_t>(
					                 2 - have))) <= 0)
						return r < 0 ? -1 : 0;
				got = 1;
			} else if (!ReadConsoleW(con, wide + kept,
			                         DWORD{std::size(wide)} - kept,
			                         &got, nullptr)) {
				errno = EIO;
				return -1;
			}
			// Ctrl-Z ends the input, as in every console program
			// there; an empty read is what Ctrl-C leaves, and the
			// input goes on.
			DWORD end = kept + got, whole = end;
			auto *z = std::find(wide + kept, wide + end, eof_key);
			ctrl_z = console && z < wide + end;
			if (ctrl_z)
				whole = end = static_cast<DWORD>(z - wide);
			else if (end > 0 && IS_HIGH_SURROGATE(wide[end - 1]))
				whole--;
			n = WideCharToMultiByte(CP_UTF8, 0, wide,
			                        static_cast<int>(whole), line,
			                        sizeof line, nullptr, nullptr);
			kept = end - whole;
			if (kept > 0)
				wide[0] = wide[whole];
		}
		return n;
	};
	// The name is opened as UTF-16.  Typed at a console or piped as UTF-16
	// it is what was typed; other bytes of a pipe are in an encoding nobody
	// tells, so a name with a byte past ASCII is taken as UTF-8 where it is
	// valid UTF-8, then in the console's code page (the OEM one without a
	// console), then in the ANSI code page, each only where the one before
	// found no file.  So a name in the ANSI code page opens, unless as
	// UTF-8 it names another file that exists.  The file is read as bytes,
	// not as text.
	auto open_name = [&] {
		UINT cp = GetConsoleCP(),
		     pages[] = {CP_UTF8, cp ? cp : GetOEMCP(), GetACP()};
		bool ascii = std::all_of(name, name + namelen, [](char b) {
			return static_cast<unsigned char>(b) < 0x80;
		});
		std::size_t tries = units || ascii ? 1 : std::size(pages);
		int f = -1;
		wchar_t w[name_max + 1];
		errno = ENOENT;
		for (std::size_t i = 0; i < tries && f < 0 && errno == ENOENT;
		     i++)
			if (MultiByteToWideChar(pages[i], MB_ERR_INVALID_CHARS,
			                        name, -1, w, int{std::size(w)}))
				f = _wopen(w, _O_RDONLY | _O_BINARY);
		return f;
	};
#else
	struct stat st;
	bool seekable = fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode);
	auto refill = [&] {
		return get(STDIN_FILENO, line, seekable ? sizeof line : 1);
	};
	auto open_name = [&] {
		for (;;)
			if (int f = open(name, O_RDONLY);
			    f >= 0 || errno != EINTR)
				return f;
	};
#endif
	constexpr std::string_view prompt =
	    "Bitte gib den Dateinamen ein (z.B. text.txt oder Pfad): ";
	if (!put(prompt.data(), prompt.size()))
		return fail("Fehler beim schreiben der Ausgabe");

	auto next = [&]() -> int {
		if (pos == fill) {
			ssize_t r = refill();
			failed = r < 0;
			if (r <= 0)
				return EOF;
			pos = 0, fill = static_cast<std::size_t>(r);
		}
		return static_cast<unsigned char>(line[pos++]);
	};
	int c = next();
#ifdef _WIN32
	// Windows PowerShell, and Notepad as "UTF-8 mit BOM", lead their UTF-8
	// with a byte order mark, which is no part of the name; bytes that
	// only begin one are.  After FF FE (Windows PowerShell 5.1's >,
	// Notepad's "UTF-16 LE", "Unicode" in older versions) the line
	// is UTF-16, read as bytes from the next unit on: only so are its units
	// read whole.
	std::string_view bom = c == 0xff ? "\xff\xfe" : "\xef\xbb\xbf";
	while (namelen < bom.size() &&
	       c == static_cast<unsigned char>(bom[namelen])) {
		name[namelen++] = static_cast<char>(c);
		if (namelen == bom.size() && c == 0xfe)
			units = _setmode(STDIN_FILENO, _O_BINARY) != -1;
		c = next();
	}
	if (namelen == bom.size())
		namelen = 0;
#endif
	while (namelen == 0 && iswhite(c))
		c = next();
	// On Windows a name in double quotes, as Explorer's "Als Pfad
	// kopieren" gives a path, runs to the closing quote, blanks and all:
	// no file name there holds a quote.  Without one on its line the name
	// is its first word.
	bool quoted = windows && namelen == 0 && c == '"';
	std::size_t first = 0; // a quoted name's first word, quote and all
	if (quoted)
		c = next();
	for (; c != EOF && (quoted ? c != '"' && c != '\n' : !iswhite(c));
	     c = next()) {
		if (first == 0 && iswhite(c))
			first = namelen + 1;
		if (namelen < name_max)
			name[namelen++] = static_cast<char>(c);
		else
			toolong = true;
	}
	if (quoted && c != '"') {
		// A name cut at the limit is longer than it with its quote.
		std::size_t n = first ? first : namelen + 1;
		toolong = n > name_max;
		namelen = std::min(n, name_max);
		std::memmove(name + 1, name, namelen - 1);
		name[0] = '"';
	}
	while (c != EOF && c != '\n')
		c = next();
	if (failed)
		return fail("Fehler beim lesen der Eingabe");
	if (pos < fill)
		lseek(STDIN_FILENO, -static_cast<off_t>(fill - pos), SEEK_CUR);
	if (namelen == 0) {
		if (c == EOF && !put("\n", 1)) // the prompt's line is open
			return fail("Fehler beim schreiben der Ausgabe");
		std::fputs("Fehler: Kein Dateiname eingegeben.\n", stderr);
		return 1;
	}
	name[namelen] = '\0';

	// A cut name could open another file than the one typed, and a zero
	// byte would cut it as well; no file has such a name, and errno says
	// why it is refused.
	errno = toolong ? ENAMETOOLONG : EINVAL;
	int fd = toolong || std::strlen(name) != namelen ? -1 : open_name();
	if (fd < 0)
		return fail("Fehler beim oeffnen der Datei");

	// The file is scanned in blocks, each turned into a mask with bit i set
	// where byte i is a letter or a digit: a machine word (reg), so that
	// the processor counts its bits itself, and 64 bits in the eight lanes
	// of the widest vectors.  A word that touches a border of its block is
	// followed across blocks in run, the length it has reached (at most
	// 100: no longer word is counted), and tallied when it ends.  The words
	// inside a block are counted from the mask alone, with "at least k"
	// steps: w marks byte k of every word at least k long, and moving the
	// marks on a byte and dropping those on no word character leaves the
	// words at least k + 1 long.  So atleast[k] counts the inner words of k
	// bytes or more; the few longer than the fixed steps are measured one
	// by one.
	using reg = std::uintptr_t;
	using mask = std::uint64_t; // the widest
	constexpr std::size_t block = 64, lanes_max = 8;
	static_assert(block == 8 * sizeof(mask), "a block the bits of a mask");
	using u8x16 = unsigned char __attribute__((vector_size(16)));
	using u64x8 = std::uint64_t __attribute__((vector_size(64)));
	using regs = reg __attribute__((vector_size(portable_lanes * 8)));
	static_assert(lanes_max == sizeof(u64x8) / sizeof(mask),
	              "eight lanes in a row of the widest path");
	static_assert(uncounted == len_max + 1, "the first length not counted");
	// A table for each lane, so that the blocks of a row do not wait for
	// each other's counts; room for a run of 100 and a block more, so that
	// no index is clamped.
	using table = std::uint64_t[uncounted + block];
	table tally[lanes_max] = {};
	// The length of a word that runs on into the next block.
	std::size_t run = 0;

	// The word bytes: letter and the letters after it, once lower has made
	// upper case lower case, and digit and the digits after it.  word tests
	// them in a vector of any width, and the scalar path's in does so in
	// the bytes of a machine word; the AVX-512 path looks word's verdicts
	// up in a table that word fills (see there).
	constexpr char lower = 0x20, letter = 'a', letters = 26;
	constexpr char digit = '0', digits = 10;
	// The bytes of a vector as signed chars, at any width: the element of
	// a compare's result is a plain char under clang, unsigned on ARM,
	// POWER and s390x, so a signed compare needs this type spelt out.
	auto as_bytes = [](auto v) really_inline {
		using bytes [[gnu::vector_size(sizeof v)]] = signed char;
		return __builtin_bit_cast(bytes, v);
	};
	// Adding 0x80 - letter moves the letters to the bottom of the signed
	// bytes, so that one signed compare tests their range; the same for the
	// digits.
	auto word = [=](auto v) really_inline {
		auto l = as_bytes((v | lower) + (0x80 - letter));
		auto d = as_bytes(v + (0x80 - digit));
		return (l < -128 + letters) | (d < -128 + digits);
	};
	// A block of a lane's bits classified a vector of bytes at a time, its
	// compares then turned into its mask by bits.
	auto by_vectors = [&]<class bytes, class lane = reg>(
	    std::type_identity<bytes>, auto bits, std::type_identity<lane> = {})
	    really_inline
	{
		return [=](const unsigned char *p) really_inline {
			decltype(word(
			    bytes{})) is[8 * sizeof(lane) / sizeof(bytes)];
			for (std::size_t i = 0; i < std::size(is); i++) {
				bytes b;
				std::memcpy(&b, p + i * sizeof b, sizeof b);
				is[i] = word(b);
			}
			return bits(is);
		};
	};

#if defined(__riscv) && !defined(__riscv_zbb)
	// zeros and ones count a lane's zero bits below its lowest one, and
	// its one bits above its highest zero.  rv64gc has no instructions to
	// count bits, and libgcc's loops for it took more than all the rest of
	// the scan.  A power of two, and any number with no two ones side by
	// side, converts to a double without rounding up to the next power: its
	// exponent is its top one's place.
	auto top_one = [](std::uint64_t x) really_inline {
		auto d = std::bit_cast<std::uint64_t>(
		    static_cast<double>(x & ~(x >> 1)));
		return static_cast<unsigned>((d >> 52) - 1023);
	};
	auto zeros = [=](auto x) really_inline { return top_one(x & -x); };
	auto ones = [=](auto x) really_inline { return 63 - top_one(~x); };
#else
	auto zeros = [](auto x) really_inline {
		return static_cast<unsigned>(std::countr_zero(x));
	};
	auto ones = [](auto x) really_inline {
		return static_cast<unsigned>(std::countl_one(x));
	};
#endif

	// The two ways to settle the words that touch the borders of the
	// blocks of a row x, with r the run so far and t the tables, leaving
	// in x the words inside the blocks.  The first goes block by block, at
	// any width of a lane's mask.
	auto by_block = [=](auto &x, std::size_t &r, table *t) really_inline {
		using lane = std::remove_cvref_t<decltype(x[0])>;
		for (std::size_t i = 0; i < sizeof x / sizeof(lane); i++) {
			lane m = x[i], past = m + 1;
			if (past == 0) {
				r = std::min(r + 8 * sizeof m,
				             std::size_t{uncounted});
				x[i] = 0;
				continue;
			}
			// m + 1 clears the run at the bottom and sets the bit
			// after it; the shift clears the run at the top.
			t[i][r + zeros(past)]++;
			r = ones(m);
			x[i] = m & past & lane(~lane{0} >> r);
		}
	};
	// The second takes all eight lanes of a row at once, with the path's
	// count of leading ones (lead) and popcount for each lane.  The
	// leading ones of a block are the run that the trailing ones of the
	// next continue, so shifting the leading ones up a lane pairs them.  A
	// block of nothing but word bytes carries a run on, and its row takes
	// the first way.
	auto by_row = [&](auto lead, auto popcnt, auto any) really_inline {
		return [=](u64x8 &x, std::size_t &r, table *t) really_inline {
			if (any(x == ~u64x8{}))
				return by_block(x, r, t);
			u64x8 l = x, len = x & ~(x + 1);
			lead(l);
			popcnt(len);
			len += __builtin_shufflevector(u64x8{} + r, l, 0, 8, 9,
			                               10, 11, 12, 13, 14);
			for (std::size_t i = 0; i < lanes_max; i++)
				t[i][len[i]]++;
			r = static_cast<std::size_t>(l[7]);
			x &= (x + 1) & (~u64x8{} >> l);
		};
	};

	// The two ways to count the marks of step k into the counters acc of
	// that step, and to fold the counters, after a batch of rows or a
	// window of batches (flush), into what they add to each lane's total.
	// The first, with the path's popcount for each lane, counts in acc[0].
	auto popcounts = [](auto popcnt) really_inline {
		return [=](auto &acc, auto w, unsigned) really_inline {
			popcnt(w);
			acc[0] += w;
		};
	};
	auto popcounts_fold = [](auto &acc, auto...) really_inline {
		auto counts = acc[0];
		acc[0] = decltype(counts){};
		return counts;
	};
	// The second counts without, as the vector units of every processor
	// can.  At step k the marks left lie at least k + 1 bits apart, so from
	// step by_pairs + 1 on a nibble holds at most one: adding 7 sets the
	// nibble's top bit if it holds a mark, and the shift makes that a 1 in
	// the nibble's counter.  Steps up to by_pairs do the same on pairs of
	// bits, whose two halves of a nibble count apart (in acc[1]).  After a
	// batch of rows the nibbles fold into bytes (acc[2]).  From step
	// by_nibbles + 1 on a byte holds at most one mark, and a compare counts
	// down the bytes without one, where a vector compares its bytes at
	// once; a row of one lane goes on with its nibbles.  The bytes fold
	// into the totals after a window of batches.
	constexpr unsigned by_pairs = 2, by_nibbles = 6;
	static_assert(by_pairs >= 2 && by_nibbles >= by_pairs,
	              "marks k + 1 apart are a nibble apart after by_pairs");
	static_assert(by_nibbles >= 6, "and a byte apart after by_nibbles");
	// A bit in each pair of bits and in each nibble of a lane's mask, the
	// low half of each byte and the low byte of each 16 bits, at any width
	// of the mask.
	auto every = [](auto w, unsigned pattern) really_inline {
		using lane = std::remove_cvref_t<decltype(w[0])>;
		return lane(~lane{0} / pattern);
	};
	auto by_bytes = [](auto w, unsigned k) really_inline {
		return k > by_nibbles && sizeof w > sizeof w[0];
	};
	auto nibbles = [&](auto &acc, auto w, unsigned k) really_inline {
		auto nibble = every(w, 15);
		if (k <= by_pairs) {
			auto y = w + every(w, 3);
			acc[0] += (y >> 1) & nibble;
			acc[1] += (y >> 3) & nibble;
		} else if (!by_bytes(w, k))
			acc[0] += ((w + nibble * 7) >> 3) & nibble;
		else
			acc[0] = __builtin_bit_cast(
			    decltype(w), as_bytes(acc[0]) + (as_bytes(w) == 0));
	};
	auto nibbles_fold = [&](auto &acc, unsigned k, std::size_t since,
	                        bool flush) really_inline {
		using lanes = std::remove_reference_t<decltype(acc[0])>;
		auto half = every(acc[0], 17);
		auto bytes = [=](lanes v) really_inline {
			return (v & half) + ((v >> 4) & half);
		};
		bool counted = by_bytes(acc[0], k);
		if (!counted) {
			acc[2] += bytes(acc[0]) + bytes(acc[1]);
			acc[0] = acc[1] = lanes{};
		}
		if (!flush)
			return lanes{};
		lanes b = counted ? __builtin_bit_cast(lanes, -as_bytes(acc[0]))
		                  : acc[2];
		acc[0] = acc[2] = lanes{};
		// The bytes of a lane, each at most 255, add up in the top 16
		// bits of a product.
		auto low_bytes = every(b, 257);
		constexpr unsigned top16 = 8 * sizeof b[0] - 16;
		b = (b & low_bytes) + ((b >> 8) & low_bytes);
		b = b * every(b, 0xffff) >> top16;
		return counted ? since * sizeof b[0] - b : b;
	};
	// How many rows the counters take before they fold: a batch, each of
	// whose rows adds at most 1 to a nibble, and a window of batches, each
	// of whose rows adds at most 4 to a byte (two nibbles of a pair each)
	// and, from step by_nibbles + 1 on, counts a signed byte down by 1.
	constexpr std::size_t rows = 15, window = 4;
	static_assert(rows >= 1 && window >= 1,
	              "a batch takes a row, and a window a batch");
	static_assert(rows <= 15, "a nibble holds the rows of a batch");
	static_assert(window * rows * 4 <= 255,
	              "a byte, the pairs of a window");
	static_assert(window * rows <= 127, "a signed byte, its count-down");

	// w marks the inner words of the row x longer than the k steps, which
	// these are counted into.
	auto longer = [&](const auto &x, const auto &w, unsigned k,
	                  std::uint64_t &these) really_inline {
		for (std::size_t i = 0; i < sizeof w / sizeof w[0]; i++)
			for (auto v = w[i]; v != 0; v &= v - 1, these++)
				tally[0][k + zeros(~(x[i] >> zeros(v)))]++;
	};

	// The kernel: rows of blocks side by side in the lanes of a vector of
	// the type lanes.  A path hands it these primitives:
	//   lane classify(const unsigned char *p): the mask of the block at
	//     p, of as many bytes as the bits of a lane;
	//   void settle(lanes &x, std::size_t &run, table *t): tallies the
	//     words of the row x that touch its blocks' borders, lane i into
	//     t[i], and leaves in x the words inside the blocks (by_block, or
	//     by_row at eight lanes);
	//   void count(lanes (&acc)[3], lanes w, unsigned k): adds the marks
	//     w of step k to its counters (nibbles, or popcounts);
	//   lanes fold(lanes (&acc)[3], unsigned k, std::size_t since,
	//     bool flush): after a batch, what the counters of step k add to
	//     each lane's total over the since rows since the last flush, and
	//     empties them; nothing until flush (nibbles_fold, popcounts_fold);
	//   bool any(const lanes &v): whether any lane of v is non-zero.
	// A batch of rows is classified before its masks are loaded a row at a
	// time: loaded straight after they were stored one by one, they would
	// wait for the stores.  It takes the whole rows of the n bytes at p,
	// and returns how many bytes that is.
	auto scan = [&]<class lanes>(std::type_identity<lanes>, auto classify,
	                             auto settle, auto count, auto fold,
	                             auto any, const unsigned char *p,
	                             std::size_t n) really_inline {
		using lane = std::remove_cvref_t<decltype(lanes{}[0])>;
		constexpr std::size_t width = sizeof(lanes) / sizeof(lane);
		constexpr std::size_t bytes = 8 * sizeof(lane);
		static_assert(width <= lanes_max, "a table for each lane");
		static_assert(bytes <= block, "a table's room for a block");
		constexpr unsigned upto = width > 1 ? steps : scalar_steps;
		std::size_t all = n / (width * bytes);
		lanes acc[upto + 1][3] = {}, sum[upto + 1] = {};
		std::size_t r = run;
		std::uint64_t atleast[upto + 2] = {};
		table *t = tally;
		for (std::size_t row = 0, batch = 1, since = 0; row < all;
		     batch++) {
			std::size_t some = std::min(rows, all - row);
			lanes x[rows];
			for (std::size_t j = 0; j < some;
			     j++, p += width * bytes)
				for (std::size_t i = 0; i < width; i++)
					x[j][i] = classify(p + i * bytes);
			for (std::size_t j = 0; j < some; j++)
				settle(x[j], r, t);
			for (std::size_t j = 0; j < some; j++) {
				lanes w = x[j] & ~(x[j] << 1);
#pragma GCC unroll steps
				for (unsigned k = 1; k <= upto; k++) {
					count(acc[k], w, k);
					w = w << 1 & x[j];
				}
				if (any(w))
					longer(x[j], w, upto,
					       atleast[upto + 1]);
			}
			row += some, since += some;
			bool flush = batch % window == 0 || row == all;
#pragma GCC unroll steps
			for (unsigned k = 1; k <= upto; k++)
				sum[k] += fold(acc[k], k, since, flush);
			since = flush ? 0 : since;
		}
		// The inner words of k bytes or more, less those of k + 1 or
		// more, are those of k bytes.
		for (unsigned k = upto; k >= 1; k--) {
			for (std::size_t i = 0; i < width; i++)
				atleast[k] += sum[k][i];
			tally[0][k] += atleast[k] - atleast[k + 1];
		}
		run = r;
		return all * width * bytes;
	};

	// The paths, each a block: the processors it needs, checked beside
	// the attributes it is built with (unit128, unit256, unit512: its
	// target), its primitives, always named bits (the mask of a block's
	// compares) or classify, lead, popcnt and any, and its scan.  The
	// widest the processor has is taken:
	//
	//   path     processors                   a row      settle    count
	//   AVX-512  x86-64 with F, BW, CD,       8 blocks   by_row popcounts
	//            VBMI, VPOPCNTDQ and AVX2's   of 64
	//   AVX2     x86 with AVX2, BMI, BMI2     256 bits   by_block  nibbles
	//            and LZCNT                    of words
	//   128      x86 with SSE2, ARM with      128 bits   by_block  nibbles
	//            NEON, POWER8 with VSX        of words
	//   scalar   any, on its machine words    a word     by_block  nibbles
	//
	// (A word's block is 64 bytes on a 64-bit processor, 32 on a 32-bit
	// one.)  s390x has none but the scalar path: GCC inlines no code built
	// without its vector facility into code built with it, and the kernel
	// is built for z196, which has none.  A portable build runs the 128-bit
	// path at 2, 4 or 8 lanes on portable primitives, so that a test of it
	// covers the shape of each path on every machine.

	// A multiply gathers the top bits of the bytes of a machine word f into
	// the top byte of the product, byte i's at bit i, each partial product
	// in a place of its own, so that none carries.  A big-endian processor
	// holds byte i of memory in the register's byte n - 1 - i.
	auto gather = [](auto f) really_inline {
		constexpr std::size_t n = sizeof f;
		constexpr bool big = std::endian::native == std::endian::big;
		constexpr decltype(f) each = ~decltype(f){0} / 0xff;
		decltype(f) by = 0;
		for (std::size_t i = 0; i < n; i++)
			by |= decltype(f){1}
			      << (big ? 8 * n - 1 - 9 * i : 7 * (n - 1 - i));
		return (big ? f >> 7 & each : f & each << 7) * by >> 7 * n;
	};

	// The path for a processor without a vector unit tests the bytes of a
	// machine word at once, each below 0x80 so that no sum carries into
	// the next byte: x + 0x80 - from sets the top bit of a byte x from from
	// on, and x + 0x80 - from - count from from + count on.  Its blocks are
	// as many bytes as the bits of its word, and start aligned (see buf).
	auto scalar = [&](const unsigned char *p, std::size_t n) {
		using lanes = reg __attribute__((vector_size(sizeof(reg))));
		constexpr reg each = ~reg{0} / 0xff, top = each << 7;
		auto in = [](reg x, reg from, reg count) really_inline {
			return (x + top - each * from) ^
			       (x + top - each * (from + count));
		};
		auto classify = [&](const unsigned char *q) really_inline {
			q = static_cast<const unsigned char *>(
			    __builtin_assume_aligned(q, sizeof(reg)));
			reg m = 0;
			for (std::size_t i = 0; i < 8; i++) {
				reg v, x;
				std::memcpy(&v, q + i * sizeof v, sizeof v);
				x = v & ~top;
				reg is = in(x | each * lower, letter, letters) |
				         in(x, digit, digits);
				m |= gather(is & ~v) << i * sizeof v;
			}
			return m;
		};
		auto any = [](const lanes &v) really_inline { return v[0]; };
		return scan(type<lanes>, classify, by_block, nibbles,
		            nibbles_fold, any, p, n);
	};

#ifdef SPANSTAT_X86
	unsigned id[4];
	bool use256 = widest >= 256 && __builtin_cpu_supports("avx2") &&
	              __builtin_cpu_supports("bmi") &&
	              __builtin_cpu_supports("bmi2") &&
	              __get_cpuid(0x80000001, id, id + 1, id + 2, id + 3) &&
	              (id[2] & bit_LZCNT) != 0;
	constexpr const char *name256 = "AVX2";
#define unit256 __attribute__((target("avx2,bmi,bmi2,lzcnt"), flatten))
	auto vec256 = [&](const unsigned char *p, std::size_t n) unit256 {
		using u8x32 = unsigned char __attribute__((vector_size(32)));
		using regs4 = reg __attribute__((vector_size(32)));
		auto bits = [](const auto &is) unit256 {
			reg m = 0;
			for (std::size_t i = 0; i < std::size(is); i++) {
				__m256i v = __builtin_bit_cast(__m256i, is[i]);
				auto b = static_cast<unsigned>(
				    _mm256_movemask_epi8(v));
				m |= reg{b} << i * sizeof is[i];
			}
			return m;
		};
		auto classify = by_vectors(type<u8x32>, bits);
		auto any = [](const regs4 &v) unit256 {
			__m256i m = __builtin_bit_cast(__m256i, v);
			return _mm256_testz_si256(m, m) == 0;
		};
		return scan(type<regs4>, classify, by_block, nibbles,
		            nibbles_fold, any, p, n);
	};

#ifdef __x86_64__
	bool use512 = widest >= 512 && use256 &&
	              __builtin_cpu_supports("avx512f") &&
	              __builtin_cpu_supports("avx512bw") &&
	              __builtin_cpu_supports("avx512cd") &&
	              __builtin_cpu_supports("avx512vpopcntdq") &&
	              __builtin_cpu_supports("avx512vbmi");
	constexpr const char *name512 = "AVX-512";
#define unit512                                                                \
	__attribute__((target("avx512f,avx512bw,avx512cd,avx512vpopcntdq,"     \
	                      "avx512vbmi,bmi,lzcnt"),                         \
	               flatten))
	auto vec512 = [&](const unsigned char *p, std::size_t n) unit512 {
		// A block's bytes looked up by their low seven bits in a table
		// of what word says of each, and-not their top bit, since no
		// byte from 0x80 up is a word byte: fewer instructions than
		// word's compares, which at 64 bytes GCC 12 makes into a
		// thousand, a byte at a time.  The table starts as separators
		// only, so that an entry the fill missed is one in every build,
		// never what the stack held before.
		alignas(64) signed char words[128] = {};
		for (unsigned char b = 0; b < sizeof words; b++)
			words[b] = word(u8x16{} + b)[0];
		__m512i low = _mm512_load_si512(words);
		__m512i high = _mm512_load_si512(words + 64);
		auto classify = [=](const unsigned char *q) unit512 {
			__m512i v = _mm512_loadu_si512(q);
			return mask{_mm512_movepi8_mask(
			    _mm512_permutex2var_epi8(low, v, high) & ~v)};
		};
		auto lead = [](u64x8 &v) unit512 {
			__m512i m = __builtin_bit_cast(__m512i, ~v);
			v = __builtin_bit_cast(u64x8, _mm512_lzcnt_epi64(m));
		};
		auto popcnt = [](u64x8 &v) unit512 {
			__m512i m = __builtin_bit_cast(__m512i, v);
			v = __builtin_bit_cast(u64x8, _mm512_popcnt_epi64(m));
		};
		auto any = [](const auto &v) unit512 {
			__m512i m = __builtin_bit_cast(__m512i, v);
			return _mm512_test_epi64_mask(m, m) != 0;
		};
		return scan(type<u64x8>, classify, by_row(lead, popcnt, any),
		            popcounts(popcnt), popcounts_fold, any, p, n);
	};
#else
	// The 32-bit processors are left their AVX2.
	constexpr bool use512 = false;
	constexpr const char *name512 = nullptr;
	auto &vec512 = vec256;
#endif
#else
	constexpr bool use256 = false, use512 = false;
	constexpr const char *name256 = nullptr, *name512 = nullptr;
	auto &vec256 = scalar, &vec512 = scalar;
#endif

	// The compares' top bits gathered on machine words.
	[[maybe_unused]] auto portable = [=](const auto &is) really_inline {
		std::conditional_t<sizeof is == sizeof(u64x8), mask, reg>
		    part[8], m = 0;
		std::memcpy(part, is, sizeof part);
		for (std::size_t i = 0; i < std::size(part); i++)
			m |= gather(part[i]) << sizeof m * i;
		return m;
	};
	// Each processor's bits for the 128-bit path, where it has a unit for
	// it, and its check beside the attributes that the path and its bits
	// are built with (unit128).  On ARM the compares, each byte weighted by
	// its bit in a byte of the mask, add up pairwise into the mask.
	[[maybe_unused]] constexpr u8x16 weight = {1, 2, 4, 8, 16, 32, 64, 128,
	                                           1, 2, 4, 8, 16, 32, 64, 128};
#if defined(SPANSTAT_X86)
	bool use128 = widest >= 128 && __builtin_cpu_supports("sse2");
	constexpr const char *name128 = "SSE2";
#define unit128 __attribute__((target("sse2"), flatten))
	auto bits = [](const auto &is) unit128 {
		reg m = 0;
		for (std::size_t i = 0; i < std::size(is); i++)
			m |= reg{static_cast<unsigned>(_mm_movemask_epi8(
			         __builtin_bit_cast(__m128i, is[i])))}
			     << i * sizeof is[i];
		return m;
	};
#elif defined(SPANSTAT_NEON)
	constexpr bool use128 = widest >= 128; // every 64-bit ARM has NEON
	constexpr const char *name128 = "NEON";
#define unit128 __attribute__((flatten))
	auto bits = [](const auto &is) really_inline {
		uint8x16_t v[block / sizeof weight];
		for (std::size_t i = 0; i < std::size(v); i++)
			v[i] = __builtin_bit_cast(
			    uint8x16_t,
			    __builtin_bit_cast(u8x16, is[i]) & weight);
		uint8x16_t s =
		    vpaddq_u8(vpaddq_u8(v[0], v[1]), vpaddq_u8(v[2], v[3]));
		return mask{
		    vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(s, s)), 0)};
	};
#elif defined(SPANSTAT_NEON32)
	bool use128 =
	    widest >= 128 && (getauxval(AT_HWCAP) & HWCAP_ARM_NEON) != 0;
	constexpr const char *name128 = "NEON";
#ifdef __clang__
	// No target: clang knows none for NEON, and builds this path only
	// where NEON is in the baseline (see above).
#define unit128 __attribute__((flatten))
#else
#define unit128 __attribute__((target("fpu=neon"), flatten))
#endif
	// As on 64-bit ARM, in the halves of the vectors.
	auto bits = [](const auto &is) unit128 {
		uint8x8_t v[2];
		for (std::size_t i = 0; i < std::size(v); i++) {
			uint8x16_t w = __builtin_bit_cast(
			    uint8x16_t,
			    __builtin_bit_cast(u8x16, is[i]) & weight);
			v[i] = vpadd_u8(vget_low_u8(w), vget_high_u8(w));
		}
		uint8x8_t s = vpadd_u8(v[0], v[1]);
		return reg{
		    vget_lane_u32(vreinterpret_u32_u8(vpadd_u8(s, s)), 0)};
	};
#elif defined(SPANSTAT_VSX)
	// Every POWER processor that runs little-endian is a POWER8 at least:
	// its VSX and vgbbd need no check.
	constexpr bool use128 = widest >= 128;
	constexpr const char *name128 = "VSX";
#define unit128 __attribute__((flatten))
	// vgbbd turns the 8 bytes of each doubleword through a right angle,
	// byte k gathering their bits k, byte i's at bit i.  So the compares
	// are put into bits 7, 3, 5 and 1 of one vector, whose bytes k and 8 +
	// k are then a compare's mask, and these into the doubleword that
	// leaves a register in one instruction.
	auto bits = [](const auto &is) really_inline {
		using u64x2 = mask __attribute__((vector_size(16)));
		u8x16 v[4], low = u8x16{} + 0x0f, pairs = u8x16{} + 0x33;
		for (std::size_t i = 0; i < std::size(v); i++)
			v[i] = __builtin_bit_cast(u8x16, is[i]);
		auto g = vec_gb(vec_sel(vec_sel(v[0], v[1], low),
		                        vec_sel(v[2], v[3], low), pairs));
		return __builtin_bit_cast(
		    u64x2,
		    __builtin_shufflevector(g, g, -1, -1, -1, -1, -1, -1, -1,
		                            -1, 7, 15, 3, 11, 5, 13, 1, 9))[1];
	};
#else
	// A portable build's, and the unused ones of a processor without a
	// vector unit to take (whose widest is 0).
	constexpr bool use128 = widest >= 128;
	constexpr const char *name128 = "portable";
#define unit128 __attribute__((flatten))
	auto &bits = portable;
#endif
	// The 128-bit path: the kernel on those bits, in lanes of machine
	// words (of 64 bits at eight lanes).  A template, so that only the
	// kernel of its lanes is built: eight machine words of 32 bits would
	// be more lanes than the tables.
	auto vec128 = [&](const unsigned char *p, auto n) unit128 {
		auto lead = [](u64x8 &v) really_inline {
			for (std::size_t i = 0; i < lanes_max; i++)
				v[i] = static_cast<mask>(std::countl_one(v[i]));
		};
		auto popcnt = [](u64x8 &v) really_inline {
			for (std::size_t i = 0; i < lanes_max; i++)
				v[i] = static_cast<mask>(std::popcount(v[i]));
		};
		auto any = [](const auto &v) really_inline {
			auto a = v[0];
			for (std::size_t i = 1; i < sizeof v / sizeof a; i++)
				a |= v[i];
			return a != 0;
		};
		if constexpr (portable_lanes == lanes_max)
			return scan(type<u64x8>,
			            by_vectors(type<u8x16>, bits, type<mask>),
			            by_row(lead, popcnt, any),
			            popcounts(popcnt), popcounts_fold, any, p,
			            n);
		else
			return scan(type<regs>, by_vectors(type<u8x16>, bits),
			            by_block, nibbles, nibbles_fold, any, p, n);
	};

	// Bytes short of a row wait at the start of the buffer, and the next
	// read's bytes follow them, so that every scan starts aligned; at the
	// end of the file they are padded with separators to a row of any
	// width, which also ends a word still open.
	constexpr std::size_t row_max = lanes_max * block;
	static_assert(buf_size >= row_max, "a read brings at least a row");
	alignas(row_max) static unsigned char buf[row_max + buf_size];
	static_assert(
	    sizeof buf >= row_max - 1 + buf_size,
	    "room for the bytes short of a row and a read after them");
	std::size_t have = 0;
#ifdef POSIX_FADV_SEQUENTIAL
	posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
	// The twin, for the tests and bench/, names the path that it takes,
	// and the widest that it has, which it takes on a processor with every
	// unit; a path left out of the build has no name.
	auto path = [&](bool u512, bool u256, bool u128) {
		return u512 && name512   ? name512
		       : u256 && name256 ? name256
		       : u128            ? name128
		                         : "machine words";
	};
	if constexpr (name_path)
		std::fprintf(stderr, "path: %s\nwidest: %s\n",
		             path(use512, use256, use128),
		             path(widest >= 512, widest >= 256, widest >= 128));
	// r is what the last read brought: nothing at the end of the file.
	for (ssize_t r = 1; r > 0;) {
		if ((r = get(fd, buf + have, buf_size)) < 0)
			return fail("Fehler beim lesen der Datei");
		if (r == 0)
			std::memset(buf + have, 0, row_max - have);
		std::size_t n =
		    r > 0 ? have + static_cast<std::size_t>(r) : row_max;
		std::size_t used = use512   ? vec512(buf, n)
		                   : use256 ? vec256(buf, n)
		                   : use128 ? vec128(buf, n)
		                            : scalar(buf, n);
		have = n - used;
		std::memmove(buf, buf + used, have);
	}
	close(fd);

	// The lanes' tables join in one.
	for (std::size_t i = 1; i < uncounted; i++)
		for (std::size_t j = 1; j < lanes_max; j++)
			tally[0][i] += tally[j][i];

	char report[report_size];
	std::size_t len = heading.copy(report, heading.size());
	for (std::size_t i = 1; i <= len_max; i++)
		if (tally[0][i] > 0)
			len += static_cast<std::size_t>(
			    std::snprintf(report + len, sizeof report - len,
			                  "Wortlaenge %d: %" PRIu64 "\n",
			                  static_cast<int>(i), tally[0][i]));
	// A report that did not arrive is a failure, not a success.
	if (!put(report, len))
		return fail("Fehler beim schreiben der Ausgabe");
	return 0;
}
