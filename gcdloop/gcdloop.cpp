// gcdloop: asks for non-negative integers until 0 and prints the greatest
// common divisor of those accepted before the 0.
//
// Numbers are read as formatted decimal input reads them: white space and
// line ends are skipped, a sign may lead, and the first character that
// cannot continue a number stays for the next entry, so "12abc" gives 12 and
// then a complaint.  Malformed and negative entries, and numbers above
// 2147483647, are answered with a message and the rest of their line is
// dropped.  The end of the input counts as the closing 0, so the program also
// works at the end of a pipe.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unistd.h>
#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
using iosize = unsigned; // what read and write take there
#else
#include <poll.h>
using iosize = std::size_t;
#endif

std::int32_t ggt(std::int32_t a, std::int32_t b)
{
	return b == 0 ? a : ggt(b, a % b);
}

int main()
{
	constexpr std::size_t buf_size = 64 * 1024;
	constexpr std::int32_t num_max = INT32_MAX;
	constexpr std::string_view invalid =
	    "Ungueltige Eingabe, bitte eine nicht-negative ganze Zahl "
	    "eingeben.\n";

#ifdef _WIN32
	// Double-clicked in Explorer, the program gets a console of its own,
	// which closes when it ends and takes the result along.  So where
	// standard input is such a console, it waits for Enter before it ends,
	// whichever way it ends.  While it waits the keys are read raw:
	// Ctrl-C is one of them then, not a signal that would end the program
	// with another status, and Ctrl-Z ends the wait at once, as does a read
	// that fails or brings no key (some console hosts end a read so at
	// Ctrl-C).  Keys typed before the prompt are dropped, or one typed
	// ahead would end the wait unseen.
	DWORD mode, ids[2];
	constexpr wchar_t eof_key = 0x1a, ctrl_c = 3; // Ctrl-Z, and Ctrl-C
	if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) &&
	    GetConsoleProcessList(ids, 2) == 1)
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
#endif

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

	// Output collects in a buffer of our own and is written out whenever
	// the program is about to wait for input.  The first write that fails
	// ends the program, as yes(1) stops: with endless input it would
	// otherwise read on for ever and print nothing.
	static char out[buf_size];
	std::size_t outlen = 0;
	auto flush = [&] {
		for (const char *s = out; outlen > 0;) {
			ssize_t w = write(STDOUT_FILENO, s,
			                  static_cast<iosize>(outlen));
			if (w < 0 &&
			    (errno == EINTR ||
			     (errno == EAGAIN && ready(STDOUT_FILENO, true))))
				continue;
			if (w < 0) {
				std::fprintf(
				    stderr,
				    "Fehler beim schreiben der Ausgabe: "
				    "%s\n",
				    std::strerror(errno));
				std::exit(1);
			}
			s += w;
			outlen -= static_cast<std::size_t>(w);
		}
	};
	auto say = [&](std::string_view s) {
		if (outlen + s.size() > sizeof out)
			flush();
		std::memcpy(out + outlen, s.data(), s.size());
		outlen += s.size();
	};

	static char buf[buf_size];
	std::size_t pos = 0, fill = 0;
	bool ended = false;
	int rerr = 0;
	auto next = [&]() -> int {
		if (pos == fill) {
			if (ended)
				return EOF;
			flush();
			ssize_t r;
			while (
			    (r = read(STDIN_FILENO, buf,
			              static_cast<iosize>(sizeof buf))) < 0 &&
			    (errno == EINTR ||
			     (errno == EAGAIN && ready(STDIN_FILENO, false))))
				;
			if (r <= 0) {
				ended = true;
				rerr = r < 0 ? errno : 0;
				return EOF;
			}
			pos = 0;
			fill = static_cast<std::size_t>(r);
		}
		return static_cast<unsigned char>(buf[pos++]);
	};
	auto unread = [&] { pos--; };
	auto isdigit = [](int c) { return c >= '0' && c <= '9'; };

	enum class Entry { number, bad, end };
	auto get = [&](std::int32_t &v) {
		int c;
		do
			c = next();
		while (c == ' ' || (c >= '\t' && c <= '\r'));
		if (c == EOF)
			return Entry::end;
		bool neg = c == '-';
		if (c == '-' || c == '+')
			c = next();
		if (!isdigit(c)) {
			if (c != EOF)
				unread();
			return Entry::bad;
		}
		// All digits are read even past the range, so that a number
		// too large is refused whole.
		bool big = false;
		v = 0;
		for (; isdigit(c); c = next()) {
			std::int32_t d = c - '0';
			if (v > (num_max - d) / 10)
				big = true;
			else
				v = v * 10 + d;
		}
		if (c != EOF)
			unread();
		return big || (neg && v != 0) ? Entry::bad : Entry::number;
	};

	say("Gib nicht-negative ganze Zahlen ein (Ende=0)\n");
	bool any = false;
	std::int32_t result = 0;
	for (;;) {
		say("Zahl: ");
		std::int32_t v;
		Entry e = get(v);
		if (e == Entry::end) {
			say("\n");
			break;
		}
		if (e == Entry::bad) {
			say(invalid);
			for (int c = next(); c != '\n' && c != EOF; c = next())
				;
			continue;
		}
		if (v == 0 && any)
			break;
		if (v == 0) {
			say("Fehler: Keine Zahl eingegeben. Bitte geben Sie "
			    "mindestens eine Zahl ein.\n");
			continue;
		}
		result = any ? ggt(result, v) : v;
		any = true;
	}

	if (rerr != 0) {
		flush();
		std::fprintf(stderr, "Fehler beim lesen der Eingabe: %s\n",
		             std::strerror(rerr));
		return 1;
	}
	if (!any) {
		flush();
		std::fputs("Fehler: Keine Zahl eingegeben.\n", stderr);
		return 1;
	}
	char line[64];
	int n = std::snprintf(line, sizeof line,
	                      "Groesster Gemeinsamer Teiler = %d\n", result);
	say({line, static_cast<std::size_t>(n)});
	flush();
	return 0;
}
