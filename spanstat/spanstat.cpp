// spanstat: asks for the name of a file, reads it once and prints how many
// words of each length from 1 to 99 it holds.
//
// A word is a maximal run of ASCII letters and digits anywhere in the file;
// every other byte (white space, punctuation, control characters, zero
// bytes, every byte from 0x80 up) separates words, so umlauts and other
// non-ASCII letters split a word in any encoding.  Deliberate limits: the
// name is the first white-space-delimited word of its line, so a name with
// a blank cannot be given, and a name longer than 255 bytes (in UTF-8 when
// typed at a Windows console) is refused; words of 100 or more characters
// are not counted.  Memory is fixed: one read buffer, whatever the size of
// the file.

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
#include <type_traits>
#include <unistd.h>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <io.h>
#include <windows.h>
using iosize = unsigned;          // what read and write take there
constexpr int binary = _O_BINARY; // or the file is read as text
#else
#include <poll.h>
using iosize = std::size_t;
constexpr int binary = 0;
#endif
// On x86-64 the scan also has paths for AVX2 and for AVX-512, taken where
// the processor has them; the portable build leaves them out.
#if defined(__x86_64__) && !defined(SPANSTAT_PORTABLE)
#include <immintrin.h>
#define SPANSTAT_X86
#ifndef SPANSTAT_NO_AVX512
#define SPANSTAT_AVX512
#endif
#endif

// The "at least k" steps every block goes through; longer words are rare.
constexpr unsigned steps = 16;
// Rows of blocks counted side by side before the counters are emptied.
constexpr std::size_t rows = 15;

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

	constexpr std::string_view prompt =
	    "Bitte gib den Dateinamen ein (z.B. text.txt oder Pfad): ";
	if (!put(prompt.data(), prompt.size()))
		return fail("Fehler beim schreiben der Ausgabe");

	// The whole line that holds the name is read, so that nothing typed
	// after the name goes to whoever reads standard input next: at a
	// terminal, the user's shell.  What follows that line stays unread.
	// A regular file is read a block at a time and set back to just past
	// the line; a pipe or a terminal is read a byte at a time, the only
	// way not to take more.  So is a file or a pipe on Windows, where
	// standard input is text, whose length is not what it took from the
	// file; a console there is read by lines of what was typed.
	struct stat st;
	bool seekable =
	    fstat(STDIN_FILENO, &st) == 0 && S_ISREG(st.st_mode) && binary == 0;
	char line[line_block];
	std::size_t pos = 0, fill = 0;
	bool failed = false;
#ifdef _WIN32
	// At a console the name is read as the characters typed, whatever the
	// code pages, and kept as UTF-8 (at most 3 bytes for each unit of
	// UTF-16).  A read ends with its line, so what is typed after that
	// line stays for the next reader.
	HANDLE con = reinterpret_cast<HANDLE>(_get_osfhandle(STDIN_FILENO));
	DWORD mode;
	bool console = GetConsoleMode(con, &mode) != 0;
	wchar_t wide[line_block / 3];
	DWORD kept = 0; // a high surrogate whose low one is still to come
	constexpr wchar_t eof_key = 0x1a; // Ctrl-Z
	bool ctrl_z = false;
	auto typed = [&]() -> ssize_t {
		int n = 0;
		while (n == 0 && !ctrl_z) {
			DWORD got;
			if (!ReadConsoleW(con, wide + kept,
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
			for (DWORD i = kept; i < end; i++)
				if (wide[i] == eof_key) {
					end = i;
					ctrl_z = true;
				}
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
#endif
	auto next = [&]() -> int {
		if (pos == fill) {
#ifdef _WIN32
			ssize_t r = console ? typed()
			                    : get(STDIN_FILENO, line,
			                          seekable ? sizeof line : 1);
#else
			ssize_t r =
			    get(STDIN_FILENO, line, seekable ? sizeof line : 1);
#endif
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
	int c = next();
#ifdef _WIN32
	// Notepad and Windows PowerShell lead their UTF-8 with a byte order
	// mark, which is no part of the name; bytes that only begin one are.
	constexpr std::string_view bom = "\xef\xbb\xbf";
	while (namelen < bom.size() &&
	       c == static_cast<unsigned char>(bom[namelen])) {
		name[namelen++] = static_cast<char>(c);
		c = next();
	}
	if (namelen == bom.size())
		namelen = 0;
#endif
	if (namelen == 0)
		while (c != EOF && iswhite(c))
			c = next();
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
#ifdef _WIN32
	// Explorer's "Als Pfad kopieren" puts the path in double quotes, which
	// no file name there can hold.
	if (namelen >= 2 && name[0] == '"' && name[namelen - 1] == '"') {
		std::memmove(name, name + 1, namelen - 2);
		namelen -= 2;
	}
#endif
	if (namelen == 0) {
		std::fputs("Fehler: Kein Dateiname eingegeben.\n", stderr);
		return 1;
	}
	name[namelen] = '\0';

	int fd = -1;
#ifdef _WIN32
	// The name is opened as UTF-16.  Typed at a console it is what was
	// typed; the bytes of a pipe are in an encoding nobody tells, so a name
	// with a byte past ASCII is taken as UTF-8 where it is valid UTF-8,
	// then in the console's code page (the OEM one without a console),
	// then in the ANSI code page, each only where the one before found no
	// file.  So a name in the ANSI code page opens, unless as UTF-8 it
	// names another file that exists.
	auto open_name = [&] {
		UINT pages[] = {CP_UTF8, GetConsoleCP(), GetACP()};
		if (pages[1] == 0)
			pages[1] = GetOEMCP();
		bool ascii = std::all_of(name, name + namelen, [](char b) {
			return static_cast<unsigned char>(b) < 0x80;
		});
		std::size_t tries = console || ascii ? 1 : std::size(pages);
		int f = -1;
		errno = ENOENT;
		for (std::size_t i = 0; i < tries && f < 0 && errno == ENOENT;
		     i++) {
			wchar_t w[name_max + 1];
			if (MultiByteToWideChar(
			        pages[i], MB_ERR_INVALID_CHARS, name, -1, w,
			        static_cast<int>(std::size(w))) > 0)
				f = _wopen(w, _O_RDONLY | binary);
		}
		return f;
	};
#else
	auto open_name = [&] {
		int f;
		while ((f = open(name, O_RDONLY)) < 0 && errno == EINTR)
			;
		return f;
	};
#endif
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
	// mask alone, with "at least k" steps: w marks the first byte of every
	// word at least k long, and dropping the marks whose byte k is no word
	// character leaves the words at least k + 1 long.  So atleast[k] counts
	// the inner words of k bytes or more; the few longer than the fixed
	// steps are measured one by one.
	using mask = std::uint64_t;
	constexpr std::size_t block = 64;
	constexpr mask ones = ~mask{0};
	// Room for a run of 100 and a block more, so that no index is clamped.
	std::uint64_t tally[uncounted + block] = {}; // words by length
	std::uint64_t atleast[steps + 2] = {};       // inner words, k or more
	std::uint64_t run = 0;

	// Settles the words that touch the borders of a block, and returns the
	// mask of the words inside it.
	auto border = [&](mask m) __attribute__((always_inline))
	{
		if (m == ones) {
			run = std::min<std::uint64_t>(run + block, uncounted);
			return mask{0};
		}
		tally[run + static_cast<unsigned>(std::countr_one(m))]++;
		run = static_cast<unsigned>(std::countl_one(m));
		// m + 1 clears the run at the bottom, the shift the one at the
		// top.
		return m & (m + 1) & (ones >> run);
	};
	// w marks the inner words longer than the fixed steps.
	auto longer = [&](mask in, mask w) {
		for (; w != 0; w &= w - 1) {
			int at = std::countr_zero(w);
			tally[static_cast<unsigned>(
			    std::countr_one(in >> at))]++;
			atleast[steps + 1]++;
		}
	};

	// The generic and the AVX2 path scan in batches, and count without
	// popcount, some blocks side by side in the lanes of a vector.  At step
	// k the marks left lie at least k + 1 bits apart, so from k = 3 on a
	// nibble holds at most one: adding 7 sets the nibble's top bit if it
	// holds a mark, and the shift makes that a 1 in the nibble's counter.
	// Steps 1 and 2 do the same on pairs of bits, whose two halves of a
	// nibble count apart (in odd and even).  A counter gains at most 1 a
	// row of blocks, so a batch is 15 rows, after which the counters fold
	// into atleast.  classify turns a block into its mask; the lanes are
	// those of the vector type that lanes_of names.
	constexpr mask pair = 0x5555555555555555, nibble = 0x7777777777777777;
	constexpr mask even = 0x3333333333333333, half = 0x0f0f0f0f0f0f0f0f;
	auto scan = [&](auto lanes_of, auto classify, const unsigned char *p,
	                std::size_t blocks) __attribute__((always_inline))
	{
		using lanes = typename decltype(lanes_of)::type;
		constexpr std::size_t width = sizeof(lanes) / sizeof(mask);
		constexpr std::size_t batch = rows * width;
		// Nibbles of at most 15 make bytes of at most 30, and eight
		// of those add up in the top byte of a product.
		auto sum = [](const lanes &v) {
			lanes b = (v & half) + ((v >> 4) & half);
			std::uint64_t t = 0;
			for (std::size_t i = 0; i < width; i++)
				t += b[i] * 0x0101010101010101 >> 56;
			return t;
		};
		for (std::size_t b = 0; b < blocks; b += batch) {
			std::size_t n = std::min(batch, blocks - b);
			mask in[batch];
			for (std::size_t j = 0; j < n; j++)
				in[j] = border(classify(p + (b + j) * block));
			for (std::size_t j = n; j % width != 0; j++)
				in[j] = 0; // fills the last row
			lanes acc[steps + 1] = {}, odd[3] = {};
			for (std::size_t j = 0; j < n; j += width) {
				lanes x;
				std::memcpy(&x, in + j, sizeof x);
				lanes w = x & ~(x << 1);
				for (unsigned k = 1; k <= 2; k++) {
					lanes y = ((w + pair) & ~pair) >> 1;
					acc[k] += y & even;
					odd[k] += (y >> 2) & even;
					w &= x >> k;
				}
#pragma GCC unroll steps
				for (unsigned k = 3; k <= steps; k++) {
					acc[k] += ((w + nibble) & ~nibble) >> 3;
					w &= x >> k;
				}
				mask left = 0;
				for (std::size_t i = 0; i < width; i++)
					left |= w[i];
				if (left != 0)
					for (std::size_t i = 0; i < width; i++)
						longer(x[i], w[i]);
			}
			for (unsigned k = 1; k <= steps; k++)
				atleast[k] +=
				    sum(acc[k]) + (k < 3 ? sum(odd[k]) : 0);
		}
	};

	// The generic path, the same on every processor: the compilers' vector
	// extensions classify 16 bytes at a time, which every processor with
	// vectors of that size does natively.  Adding 0x80 - 'a' moves 'a' to
	// 'z' to the bottom of the signed bytes, so that one signed compare
	// tests the range (setting bit 5 folds upper case onto lower case); the
	// same for '0' to '9'.
	using u8x16 = unsigned char __attribute__((vector_size(16)));
	using s8x16 = signed char __attribute__((vector_size(16)));
	using u64x2 = std::uint64_t __attribute__((vector_size(16)));
	auto classify = [](const unsigned char *p) {
		mask m = 0;
		for (std::size_t i = 0; i < block; i += sizeof(u8x16)) {
			u8x16 v;
			std::memcpy(&v, p + i, sizeof v);
			auto is = (std::bit_cast<s8x16>(
			               (v | 0x20) + (0x80 - 'a')) < -128 + 26) |
			          (std::bit_cast<s8x16>(v + (0x80 - '0')) <
			           -128 + 10);
			// A multiply moves the top bits of eight bytes into the
			// top byte, each to its own place and without carries.
			auto top =
			    std::bit_cast<u64x2>(is) & 0x8080808080808080;
			mask lo = top[0], hi = top[1];
			if constexpr (std::endian::native == std::endian::big) {
				lo = __builtin_bswap64(lo);
				hi = __builtin_bswap64(hi);
			}
			constexpr mask gather = 0x0002040810204081;
			mask bits = (lo * gather >> 56) | (hi * gather >> 56)
			                                      << 8;
			m |= bits << i;
		}
		return m;
	};
	auto generic = [&](const unsigned char *p, std::size_t blocks) {
		scan(std::type_identity<u64x2>{}, classify, p, blocks);
	};

	// Each wider path is taken where the processor has it.
#ifdef SPANSTAT_X86
	// The AVX2 path (Haswell, Zen and later): 32 bytes classified at a
	// time, and four blocks counted side by side.
	bool use_avx2 = __builtin_cpu_supports("avx2") &&
	                __builtin_cpu_supports("bmi") &&
	                __builtin_cpu_supports("popcnt");
	using u64x4 = std::uint64_t __attribute__((vector_size(32)));
	auto avx2 = [&](const unsigned char *p, std::size_t blocks)
	    __attribute__((target("avx2,bmi,popcnt")))
	{
#define set _mm256_set1_epi8
		auto classify32 =
		    [](const unsigned char *q) __attribute__((target("avx2")))
		{
			mask m = 0;
			for (std::size_t i = 0; i < block;
			     i += sizeof(__m256i)) {
				__m256i v = _mm256_loadu_si256(
				    reinterpret_cast<const __m256i *>(q + i));
				__m256i l = _mm256_add_epi8(
				    _mm256_or_si256(v, set(0x20)),
				    set(0x80 - 'a'));
				__m256i d = _mm256_add_epi8(v, set(0x80 - '0'));
				m |= mask{static_cast<unsigned>(
				         _mm256_movemask_epi8(_mm256_or_si256(
				             _mm256_cmpgt_epi8(set(-128 + 26),
				                               l),
				             _mm256_cmpgt_epi8(set(-128 + 10),
				                               d))))}
				     << i;
			}
			return m;
		};
#undef set
		scan(std::type_identity<u64x4>{}, classify32, p, blocks);
	};
#else
	bool use_avx2 = false;
	auto &avx2 = generic;
#endif

#ifdef SPANSTAT_AVX512
	// The AVX-512 path (Ice Lake, Zen 4 and later) works on eight blocks in
	// one register.  A block is classified with one compare per range
	// straight into its mask.  The eight border words are settled at once:
	// the leading ones of a block (vplzcntq) are the run that the trailing
	// ones of the next (vpopcntq of just them) continue, so shifting the
	// leading ones up a lane (valignq) pairs them.  A block of nothing but
	// word bytes carries a run on, and takes the scalar way with its eight.
	// The steps then need one popcount for all eight.
	using u64x8 = std::uint64_t __attribute__((vector_size(64)));
	bool use_avx512 = __builtin_cpu_supports("avx512f") &&
	                  __builtin_cpu_supports("avx512bw") &&
	                  __builtin_cpu_supports("avx512cd") &&
	                  __builtin_cpu_supports("avx512vpopcntdq");
	auto avx512 = [&](const unsigned char *p, std::size_t blocks)
	    __attribute__((target("avx512f,avx512bw,avx512cd,avx512vpopcntdq")))
	{
#define set _mm512_set1_epi8
#define popcnt(v)                                                              \
	__builtin_bit_cast(                                                    \
	    u64x8, _mm512_popcnt_epi64(__builtin_bit_cast(__m512i, v)))
		// A batch of blocks is classified before its masks are loaded
		// eight at a time: loaded straight after they were stored one
		// by one, they would wait for the stores.
		constexpr std::size_t width = sizeof(u64x8) / sizeof(mask);
		constexpr std::size_t batch = 8 * width;
		const u64x8 all = u64x8{} + ones;
		u64x8 acc[steps + 1] = {};
		for (std::size_t b = 0; b < blocks; b += batch) {
			std::size_t n = std::min(batch, blocks - b);
			mask m[batch];
			// The lengths of the border words, tallied after the
			// batch: taken out of the vector one by one they cost
			// more.  Where the scalar way tallied, they are 0,
			// which is never reported.
			std::uint64_t len[batch];
			for (std::size_t j = n; j % width != 0; j++)
				m[j] = 0; // fills the last group
			for (std::size_t j = 0; j < n; j++) {
				__m512i v =
				    _mm512_loadu_si512(p + (b + j) * block);
				__m512i l = _mm512_sub_epi8(
				    _mm512_or_si512(v, set(0x20)), set('a'));
				__m512i d = _mm512_sub_epi8(v, set('0'));
				m[j] = _mm512_cmplt_epu8_mask(l, set(26)) |
				       _mm512_cmplt_epu8_mask(d, set(10));
			}
			for (std::size_t g = 0; g < n; g += width) {
				u64x8 x;
				std::memcpy(&x, m + g, sizeof x);
				if (g + width <= n &&
				    _mm512_cmpeq_epi64_mask(
				        __builtin_bit_cast(__m512i, x),
				        __builtin_bit_cast(__m512i, all)) ==
				        0) {
					u64x8 lead = __builtin_bit_cast(
					    u64x8, _mm512_lzcnt_epi64(
					               __builtin_bit_cast(
					                   __m512i, ~x)));
					u64x8 trail = popcnt(x & ~(x + 1));
					u64x8 before = __builtin_shufflevector(
					    u64x8{} + run, lead, 7, 8, 9, 10,
					    11, 12, 13, 14);
					_mm512_storeu_si512(
					    len + g,
					    __builtin_bit_cast(__m512i,
					                       before + trail));
					run = lead[width - 1];
					x &= (x + 1) & (all >> lead);
				} else {
					for (std::size_t i = 0; i < width;
					     i++) {
						x[i] = g + i < n ? border(x[i])
						                 : 0;
						len[g + i] = 0;
					}
				}
				u64x8 w = x & ~(x << 1);
#pragma GCC unroll steps
				for (unsigned k = 1; k <= steps; k++) {
					acc[k] += popcnt(w);
					w &= x >> k;
				}
				__m512i left = __builtin_bit_cast(__m512i, w);
				if (_mm512_test_epi64_mask(left, left) != 0)
					for (std::size_t i = 0; i < width; i++)
						longer(x[i], w[i]);
			}
			for (std::size_t j = 0; j < n; j++)
				tally[len[j]]++;
		}
		for (unsigned k = 1; k <= steps; k++)
			for (std::size_t i = 0; i < width; i++)
				atleast[k] += acc[k][i];
#undef popcnt
#undef set
	};
#else
	bool use_avx512 = false;
	auto &avx512 = generic;
#endif

	// Bytes short of a block wait at the front of the buffer for the next
	// read; at the end of the file they are padded with separators, which
	// also ends a word still open.
	alignas(block) static unsigned char buf[buf_size + block];
	std::size_t have = 0;
#ifdef POSIX_FADV_SEQUENTIAL
	posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
#endif
	for (bool more = true; more;) {
		ssize_t r = get(fd, buf + have, buf_size);
		if (r < 0) {
			fail("Fehler beim lesen der Datei");
			close(fd);
			return 1;
		}
		std::size_t n = have + static_cast<std::size_t>(r);
		if (r == 0) {
			std::memset(buf + have, 0, block - have);
			n = block;
			more = false;
		}
		std::size_t blocks = n / block;
		if (use_avx512)
			avx512(buf, blocks);
		else if (use_avx2)
			avx2(buf, blocks);
		else
			generic(buf, blocks);
		have = n - blocks * block;
		std::memmove(buf, buf + blocks * block, have);
	}
	close(fd);

	char report[report_size];
	int len = std::snprintf(report, sizeof report,
	                        "\nHaeufigkeitsverteilung der Wortlaengen:\n");
	for (std::size_t i = 1; i <= len_max; i++) {
		std::uint64_t sum = tally[i];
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
