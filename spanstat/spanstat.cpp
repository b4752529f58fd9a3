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
// The scan has a generic path on every processor, and on x86-64 paths for
// AVX2 and AVX-512, taken where the processor has them.  Test builds leave
// the wider ones out (WIDEST, the bits of the widest vectors), or make the
// generic path portable at any width of the kernel (LANES).
#if defined(__x86_64__) && !defined(SPANSTAT_PORTABLE)
#include <cpuid.h>
#include <immintrin.h>
#define SPANSTAT_X86
#elif defined(__aarch64__) && !defined(SPANSTAT_PORTABLE) &&                   \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#include <arm_neon.h>
#define SPANSTAT_NEON
#endif
#ifndef SPANSTAT_WIDEST
#define SPANSTAT_WIDEST 512
#endif
#ifndef SPANSTAT_LANES
#define SPANSTAT_LANES 2
#endif
[[maybe_unused]] constexpr unsigned widest = SPANSTAT_WIDEST;
constexpr std::size_t portable_lanes = SPANSTAT_LANES;

// The "at least k" steps every block goes through; longer words are rare.
constexpr unsigned steps = 16;

int main()
{
	constexpr std::size_t name_max = 255;
	constexpr std::size_t line_block = 4096;
	constexpr std::size_t buf_size = 1024 * 1024;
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
		    (r = read(fd, p, static_cast<iosize>(n))) < 0 &&
		    (errno == EINTR || (errno == EAGAIN && ready(fd, false))))
			;
		return r;
	};
	auto put = [&](const char *s, std::size_t n) {
		while (n > 0) {
			ssize_t w =
			    write(STDOUT_FILENO, s, static_cast<iosize>(n));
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

	// The whole line that holds the name is read, so that nothing typed
	// after the name goes to whoever reads standard input next: at a
	// terminal, the user's shell.  What follows that line stays unread.
	// A regular file is read a block at a time and set back to just past
	// the line; a pipe or a terminal is read a byte at a time, the only
	// way not to take more.  So is a file or a pipe on Windows, where
	// standard input is text, whose length is not what it took from the
	// file; a console there is read by lines of what was typed.
	char line[line_block];
	std::size_t pos = 0, fill = 0;
	bool failed = false;
	char name[name_max + 1];
	std::size_t namelen = 0;
	bool toolong = false;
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
	// whichever way it ends.  From the prompt on the keys are read raw:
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
				ssize_t r = get(STDIN_FILENO, wide + kept, 2);
				if (r < 2)
					return r < 0 ? -1 : 0;
				got = 1;
			} else if (!ReadConsoleW(
			               con, wide + kept,
			               static_cast<DWORD>(std::size(wide)) -
			                   kept,
			               &got, nullptr)) {
				errno = EIO;
				return -1;
			}
			// Ctrl-Z ends the input, as in every console program
			// there; an empty read is what Ctrl-C leaves, and the
			// input goes on.
			DWORD end = kept + got;
			auto *z = std::find(wide + kept, wide + end, eof_key);
			ctrl_z = console && z < wide + end;
			end = ctrl_z ? static_cast<DWORD>(z - wide) : end;
			DWORD whole = end;
			if (!ctrl_z && whole > 0 &&
			    IS_HIGH_SURROGATE(wide[whole - 1]))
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
		errno = ENOENT;
		for (std::size_t i = 0; i < tries && f < 0 && errno == ENOENT;
		     i++) {
			wchar_t w[name_max + 1];
			if (MultiByteToWideChar(
			        pages[i], MB_ERR_INVALID_CHARS, name, -1, w,
			        static_cast<int>(std::size(w))) > 0)
				f = _wopen(w, _O_RDONLY | _O_BINARY);
		}
		return f;
	};
#else
	struct stat st;
	bool seekable = fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode);
	auto refill = [&] {
		return get(STDIN_FILENO, line, seekable ? sizeof line : 1);
	};
	auto open_name = [&] {
		int f;
		while ((f = open(name, O_RDONLY)) < 0 && errno == EINTR)
			;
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
			pos = 0;
			fill = static_cast<std::size_t>(r);
		}
		return static_cast<unsigned char>(line[pos++]);
	};
	int c = next();
#ifdef _WIN32
	// Notepad and Windows PowerShell lead their UTF-8 with a byte order
	// mark, which is no part of the name; bytes that only begin one are.
	// After FF FE (Windows PowerShell's >, Notepad's "Unicode") the line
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
	if (namelen == 0)
		while (c != EOF && iswhite(c))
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
		if (namelen == name_max) {
			toolong = true;
			if (!quoted)
				break;
		} else
			name[namelen++] = static_cast<char>(c);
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
		std::fputs("Fehler: Kein Dateiname eingegeben.\n", stderr);
		return 1;
	}
	name[namelen] = '\0';

	int fd = -1;
	// A cut name could open another file than the one typed, and a zero
	// byte would cut it as well; no file has such a name.
	if (toolong)
		errno = ENAMETOOLONG;
	else if (std::strlen(name) != namelen)
		errno = EINVAL;
	else
		fd = open_name();
	if (fd < 0)
		return fail("Fehler beim oeffnen der Datei");

	// The file is scanned in blocks of 64 bytes, each turned into a mask
	// with bit i set where byte i is a letter or a digit.  A word that
	// touches a border of its block is followed across blocks in run, the
	// length it has reached (at most 100: no longer word is counted), and
	// tallied when it ends.  The words inside a block are counted from the
	// mask alone, with "at least k" steps: w marks byte k of every word at
	// least k long, and moving the marks on a byte and dropping those on no
	// word character leaves the words at least k + 1 long.  So atleast[k]
	// counts the inner words of k bytes or more; the few longer than the
	// fixed steps are measured one by one.
	//
	// One kernel, scan, does this for rows of blocks side by side in the
	// lanes of a vector, 2, 4 or 8 of them.  Each path hands it primitives:
	// how a block becomes its mask, how the border words of a row are
	// settled, how a step is counted and folded into the totals, and
	// whether any lane is non-zero.
	using mask = std::uint64_t;
	constexpr std::size_t block = 64, lanes_max = 8;
	constexpr mask ones = ~mask{0};
	// A table for each lane, so that the blocks of a row do not wait for
	// each other's counts; room for a run of 100 and a block more, so that
	// no index is clamped.
	using table = std::uint64_t[uncounted + block];
	table tally[lanes_max] = {};
	std::uint64_t atleast[steps + 2] = {}; // inner words, k or more
	std::uint64_t run = 0;
	using u8x16 = unsigned char __attribute__((vector_size(16)));
	using u64x2 = std::uint64_t __attribute__((vector_size(16)));
	using u64x4 = std::uint64_t __attribute__((vector_size(32)));
	using u64x8 = std::uint64_t __attribute__((vector_size(64)));

	// A letter or a digit, in each byte of a vector of any width: adding
	// 0x80 - 'a' moves 'a' to 'z' to the bottom of the signed bytes, so
	// that one signed compare tests the range (setting bit 5 folds upper
	// case onto lower case); the same for '0' to '9'.
	auto word = [](auto v) __attribute__((always_inline))
	{
		using signed_bytes = decltype(v < v);
		auto l =
		    __builtin_bit_cast(signed_bytes, (v | 0x20) + (0x80 - 'a'));
		auto d = __builtin_bit_cast(signed_bytes, v + (0x80 - '0'));
		return (l < -128 + 26) | (d < -128 + 10);
	};
	// A block classified as many bytes at a time as v holds, its compares
	// then turned into its mask by bits.
	auto classify = [&](auto v, auto bits) __attribute__((always_inline))
	{
		return [=](const unsigned char *p)
		    __attribute__((always_inline))
		{
			decltype(word(v)) is[block / sizeof v];
			for (std::size_t i = 0; i < std::size(is); i++) {
				decltype(v) b;
				std::memcpy(&b, p + i * sizeof b, sizeof b);
				is[i] = word(b);
			}
			return bits(is);
		};
	};
	auto any_lane = [](const auto &v) {
		mask a = 0;
		for (std::size_t i = 0; i < sizeof v / sizeof a; i++)
			a |= static_cast<mask>(v[i]);
		return a != 0;
	};

	// The two ways to settle the words that touch the borders of the
	// blocks of a row x, with r the run so far and t the tables, leaving
	// in x the words inside the blocks.  Block by block:
	auto by_block = [](auto &x, std::uint64_t &r, table *t)
	    __attribute__((always_inline))
	{
		for (std::size_t i = 0; i < sizeof x / sizeof(mask); i++) {
			mask m = x[i], past = m + 1;
			if (m == ones) {
				r = std::min(r + block,
				             std::uint64_t{uncounted});
				x[i] = 0;
				continue;
			}
			// m + 1 clears the run at the bottom and sets the bit
			// after it; the shift clears the run at the top.
			t[i]
			 [r + static_cast<unsigned>(std::countr_zero(past))]++;
			r = static_cast<unsigned>(std::countl_one(m));
			x[i] = m & past & (ones >> r);
		}
	};
	// And, for the eight lanes of a row of u64x8 with a count of leading
	// ones (lead) and a popcount for each lane, all lanes at once.  The
	// leading ones of a block are the run that the trailing ones of the
	// next continue, so shifting the leading ones up a lane pairs them.  A
	// block of nothing but word bytes carries a run on, and its row takes
	// the first way.
	auto by_row = [&](auto lead, auto popcnt, auto any) {
		return [=](u64x8 & x, std::uint64_t & r, table * t)
		    __attribute__((always_inline))
		{
			if (any(x == ~u64x8{}))
				return by_block(x, r, t);
			u64x8 l = x, len = x & ~(x + 1);
			lead(l);
			popcnt(len);
			len += __builtin_shufflevector(u64x8{} + r, l, 0, 8, 9,
			                               10, 11, 12, 13, 14);
			for (std::size_t i = 0; i < lanes_max; i++)
				t[i][len[i]]++;
			r = l[7];
			x &= (x + 1) & (~u64x8{} >> l);
		};
	};

	// The two ways to count the marks of step k, into the counters acc of
	// that step, and to fold them after a batch of rows, or a window of
	// batches (flush), into what they add to each lane's total.  With
	// popcount, in a counter for each lane:
	auto popcounts = [](auto popcnt) {
		return [=](auto &acc, auto w, unsigned)
		    __attribute__((always_inline))
		{
			popcnt(w);
			acc[0] += w;
		};
	};
	auto popcounts_fold = [](auto &acc, unsigned, std::size_t, bool)
	    __attribute__((always_inline))
	{
		auto t = acc[0];
		acc[0] -= t;
		return t;
	};
	// And without, as the vector units of every processor can.  At step k
	// the marks left lie at least k + 1 bits apart, so from k = 3 on a
	// nibble holds at most one: adding 7 sets the nibble's top bit if it
	// holds a mark, and the shift makes that a 1 in the nibble's counter.
	// Steps 1 and 2 do the same on pairs of bits, whose two halves of a
	// nibble count apart (in acc[1]).  After a batch of at most 15 rows the
	// nibbles fold into bytes (acc[2]).  From step 7 on a byte holds at
	// most one mark, and a compare counts down the bytes without one.  The
	// bytes fold into the totals after a window of batches.
	constexpr mask pair = 0x5555555555555555, nibble = 0x7777777777777777;
	constexpr mask low = 0x1111111111111111, half = 0x0f0f0f0f0f0f0f0f;
	constexpr mask pairs = 0x00ff00ff00ff00ff;
	constexpr unsigned by_pairs = 2, by_nibbles = 6;
	auto as_bytes = [](auto v) __attribute__((always_inline))
	{
		using s8x16 = signed char __attribute__((vector_size(16)));
		using s8x32 = signed char __attribute__((vector_size(32)));
		using s8x64 = signed char __attribute__((vector_size(64)));
		return __builtin_bit_cast(
		    std::conditional_t<
		        sizeof v == 16, s8x16,
		        std::conditional_t<sizeof v == 32, s8x32, s8x64>>,
		    v);
	};
	auto nibbles = [&](auto &acc, auto w, unsigned k)
	    __attribute__((always_inline))
	{
		using lanes = decltype(w);
		if (k <= by_pairs) {
			lanes y = w + pair;
			acc[0] += (y >> 1) & low;
			acc[1] += (y >> 3) & low;
		} else if (k <= by_nibbles)
			acc[0] += ((w + nibble) >> 3) & low;
		else
			acc[0] = __builtin_bit_cast(
			    lanes, as_bytes(acc[0]) + (as_bytes(w) == 0));
	};
	auto nibbles_fold = [&](auto &acc, unsigned k, std::size_t rows,
	                        bool flush) __attribute__((always_inline))
	{
		using lanes = std::remove_reference_t<decltype(acc[0])>;
		auto bytes = [](lanes v) __attribute__((always_inline))
		{
			return (v & half) + ((v >> 4) & half);
		};
		if (k <= by_nibbles) {
			acc[2] += bytes(acc[0]) + bytes(acc[1]);
			acc[0] = acc[1] = lanes{};
		}
		if (!flush)
			return lanes{};
		lanes b = k <= by_nibbles
		              ? acc[2]
		              : __builtin_bit_cast(lanes, -as_bytes(acc[0]));
		acc[0] = acc[2] = lanes{};
		// Eight bytes of at most 240 add up in the top 16 bits of a
		// product.
		b = ((b & pairs) + ((b >> 8) & pairs)) * 0x0001000100010001 >>
		    48;
		return k <= by_nibbles ? b : rows * sizeof(mask) - b;
	};

	// w marks the inner words of the row x longer than the fixed steps.
	auto longer = [&](const auto &x, const auto &w) {
		for (std::size_t i = 0; i < sizeof w / sizeof(mask); i++)
			for (mask v = w[i]; v != 0;
			     v &= v - 1, atleast[steps + 1]++)
				tally[0][steps +
				         static_cast<unsigned>(std::countr_one(
				             x[i] >> std::countr_zero(v)))]++;
	};

	// The kernel.  A batch of rows is classified before its masks are
	// loaded a row at a time: loaded straight after they were stored one
	// by one, they would wait for the stores.  It takes the whole rows of
	// the blocks it is given, and returns how many blocks that is.
	constexpr std::size_t rows = 15;  // a batch: what a nibble holds
	constexpr std::size_t window = 4; // batches: 4 * 60 fit in a byte
	auto scan = [&](auto lanes_of, auto classify_block, auto settle,
	                auto count, auto fold, auto any, const unsigned char *p,
	                std::size_t blocks) __attribute__((always_inline))
	{
		using lanes = decltype(lanes_of);
		constexpr std::size_t width = sizeof(lanes) / sizeof(mask);
		std::size_t all = blocks / width;
		lanes acc[steps + 1][3] = {}, sum[steps + 1] = {};
		std::uint64_t r = run;
		table *t = tally;
		for (std::size_t row = 0, batch = 1, since = 0; row < all;
		     batch++) {
			std::size_t n = std::min(rows, all - row);
			lanes x[rows];
			for (std::size_t j = 0; j < n; j++, p += width * block)
				for (std::size_t i = 0; i < width; i++)
					x[j][i] = classify_block(p + i * block);
			for (std::size_t j = 0; j < n; j++)
				settle(x[j], r, t);
			for (std::size_t j = 0; j < n; j++) {
				lanes w = x[j] & ~(x[j] << 1);
#pragma GCC unroll steps
				for (unsigned k = 1; k <= steps; k++) {
					count(acc[k], w, k);
					w = w << 1 & x[j];
				}
				if (any(w))
					longer(x[j], w);
			}
			row += n;
			since += n;
			bool flush = batch % window == 0 || row == all;
#pragma GCC unroll steps
			for (unsigned k = 1; k <= steps; k++)
				sum[k] += fold(acc[k], k, since, flush);
			since = flush ? 0 : since;
		}
		for (unsigned k = 1; k <= steps; k++)
			for (std::size_t i = 0; i < width; i++)
				atleast[k] += sum[k][i];
		run = r;
		return all * width;
	};

	// The generic path, two blocks a row, classified 16 bytes at a time as
	// every processor with vectors can; a portable build gives it any width
	// of the kernel, so that a test of it covers on every machine what a
	// wide path does.  The x86-64 wide paths stand below it, each with its
	// primitives.
	auto lead = [](u64x8 &v) {
		for (std::size_t i = 0; i < lanes_max; i++)
			v[i] = static_cast<mask>(std::countl_one(v[i]));
	};
	auto popcnt = [](u64x8 &v) {
		for (std::size_t i = 0; i < lanes_max; i++)
			v[i] = static_cast<mask>(std::popcount(v[i]));
	};
#if defined(SPANSTAT_X86)
	auto bits = [](const auto &is) {
		mask m = 0;
		for (std::size_t i = 0; i < std::size(is); i++)
			m |= mask{static_cast<unsigned>(_mm_movemask_epi8(
			         std::bit_cast<__m128i>(is[i])))}
			     << i * sizeof is[i];
		return m;
	};
#elif defined(SPANSTAT_NEON)
	// The compares, each byte weighted by its bit in a byte of the mask,
	// add up pairwise into the mask.
	auto bits = [](const auto &is) {
		constexpr u8x16 weight = {1, 2, 4, 8, 16, 32, 64, 128,
		                          1, 2, 4, 8, 16, 32, 64, 128};
		uint8x16_t v[block / sizeof weight];
		for (std::size_t i = 0; i < std::size(v); i++)
			v[i] = std::bit_cast<uint8x16_t>(
			    std::bit_cast<u8x16>(is[i]) & weight);
		uint8x16_t s =
		    vpaddq_u8(vpaddq_u8(v[0], v[1]), vpaddq_u8(v[2], v[3]));
		return mask{
		    vgetq_lane_u64(vreinterpretq_u64_u8(vpaddq_u8(s, s)), 0)};
	};
#else
	// On any processor a multiply moves the top bits of eight bytes into
	// the top byte, each to its own place and without carries.
	auto bits = [](const auto &is) {
		mask part[block / sizeof(mask)], m = 0;
		std::memcpy(part, is, sizeof part);
		for (std::size_t i = 0; i < std::size(part); i++) {
			if constexpr (std::endian::native == std::endian::big)
				part[i] = __builtin_bswap64(part[i]);
			m |= ((part[i] & 0x8080808080808080) *
			          0x0002040810204081 >>
			      56)
			     << 8 * i;
		}
		return m;
	};
#endif
	auto generic = [&](const unsigned char *p, std::size_t blocks) {
		using lanes =
		    std::conditional_t<portable_lanes == 4, u64x4, u64x2>;
		if constexpr (portable_lanes == 8)
			return scan(u64x8{}, classify(u8x16{}, bits),
			            by_row(lead, popcnt, any_lane),
			            popcounts(popcnt), popcounts_fold, any_lane,
			            p, blocks);
		else
			return scan(lanes{}, classify(u8x16{}, bits), by_block,
			            nibbles, nibbles_fold, any_lane, p, blocks);
	};

#ifdef SPANSTAT_X86
	// The AVX2 path (Haswell, Zen and later): 32 bytes classified at a
	// time, four blocks a row.  Its border words take lzcnt and tzcnt.
	unsigned id[4];
	bool lzcnt = __get_cpuid(0x80000001, id, id + 1, id + 2, id + 3) &&
	             (id[2] & bit_LZCNT) != 0;
	bool use_avx2 = widest >= 256 && lzcnt &&
	                __builtin_cpu_supports("avx2") &&
	                __builtin_cpu_supports("bmi");
	auto avx2 = [&](const unsigned char *p, std::size_t blocks)
	    __attribute__((target("avx2,bmi,bmi2,lzcnt"), flatten))
	{
		using u8x32 = unsigned char __attribute__((vector_size(32)));
		auto bits32 = [](const auto &is) __attribute__((target("avx2")))
		{
			mask m = 0;
			for (std::size_t i = 0; i < std::size(is); i++)
				m |=
				    mask{static_cast<unsigned>(
				        _mm256_movemask_epi8(__builtin_bit_cast(
				            __m256i, is[i])))}
				    << i * sizeof is[i];
			return m;
		};
		auto any = [](const u64x4 &v) __attribute__((target("avx2")))
		{
			__m256i m = __builtin_bit_cast(__m256i, v);
			return _mm256_testz_si256(m, m) == 0;
		};
		return scan(u64x4{}, classify(u8x32{}, bits32), by_block,
		            nibbles, nibbles_fold, any, p, blocks);
	};

	// The AVX-512 path (Ice Lake, Zen 4 and later): eight blocks a row,
	// each classified with one compare a range straight into its mask,
	// and the border words of a row settled at once.
	bool use_avx512 = widest >= 512 && use_avx2 &&
	                  __builtin_cpu_supports("avx512f") &&
	                  __builtin_cpu_supports("avx512bw") &&
	                  __builtin_cpu_supports("avx512cd") &&
	                  __builtin_cpu_supports("avx512vpopcntdq");
	auto avx512 = [&](const unsigned char *p, std::size_t blocks)
	    __attribute__((target("avx512f,avx512bw,avx512cd,avx512vpopcntdq,"
	                          "bmi,lzcnt"),
	                   flatten))
	{
		using v512 = __m512i;
		auto classify64 = [](const unsigned char *q)
		    __attribute__((target("avx512bw")))
		{
			v512 v = _mm512_loadu_si512(q);
			v512 l = _mm512_sub_epi8(
			    _mm512_or_si512(v, _mm512_set1_epi8(0x20)),
			    _mm512_set1_epi8('a'));
			v512 d = _mm512_sub_epi8(v, _mm512_set1_epi8('0'));
			return mask{
			    _mm512_cmplt_epu8_mask(l, _mm512_set1_epi8(26)) |
			    _mm512_cmplt_epu8_mask(d, _mm512_set1_epi8(10))};
		};
		auto lead512 = [](u64x8 & v) __attribute__((target("avx512cd")))
		{
			v = __builtin_bit_cast(
			    u64x8,
			    _mm512_lzcnt_epi64(__builtin_bit_cast(v512, ~v)));
		};
		auto popcnt512 =
		    [](u64x8 & v) __attribute__((target("avx512vpopcntdq")))
		{
			v = __builtin_bit_cast(
			    u64x8,
			    _mm512_popcnt_epi64(__builtin_bit_cast(v512, v)));
		};
		auto any = [](const auto &v) __attribute__((target("avx512f")))
		{
			v512 m = __builtin_bit_cast(v512, v);
			return _mm512_test_epi64_mask(m, m) != 0;
		};
		return scan(
		    u64x8{}, classify64, by_row(lead512, popcnt512, any),
		    popcounts(popcnt512), popcounts_fold, any, p, blocks);
	};
#else
	bool use_avx2 = false, use_avx512 = false;
	auto &avx2 = generic;
	auto &avx512 = generic;
#endif

	// Bytes short of a row wait in front of the next read's bytes, which
	// always go to the same aligned place; at the end of the file they are
	// padded with separators to a row of any width, which also ends a word
	// still open.
	constexpr std::size_t row_max = lanes_max * block;
	alignas(row_max) static unsigned char buf[row_max + buf_size];
	unsigned char *const data = buf + row_max;
	std::size_t have = 0;
#ifdef POSIX_FADV_SEQUENTIAL
	posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
	for (bool more = true; more;) {
		ssize_t r = get(fd, data, buf_size);
		if (r < 0) {
			fail("Fehler beim lesen der Datei");
			close(fd);
			return 1;
		}
		std::size_t n = have + static_cast<std::size_t>(r);
		if (r == 0) {
			std::memset(data, 0, row_max - have);
			n = row_max;
			more = false;
		}
		const unsigned char *from = data - have;
		std::size_t blocks = n / block;
		std::size_t used = block * (use_avx512 ? avx512(from, blocks)
		                            : use_avx2 ? avx2(from, blocks)
		                                       : generic(from, blocks));
		have = n - used;
		std::memmove(data - have, from + used, have);
	}
	close(fd);

	char report[report_size];
	int len = std::snprintf(report, sizeof report,
	                        "\nHaeufigkeitsverteilung der Wortlaengen:\n");
	for (std::size_t i = 1; i <= len_max; i++) {
		std::uint64_t sum = 0;
		for (const auto &t : tally)
			sum += t[i];
		if (i <= steps)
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
