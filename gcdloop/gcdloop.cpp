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
#include <cstring>
#include <unistd.h>

std::int32_t ggt(std::int32_t a, std::int32_t b)
{
	return b == 0 ? a : ggt(b, a % b);
}

int main()
{
	constexpr std::size_t buf_size = 64 * 1024;
	constexpr std::int32_t num_max = INT32_MAX;
	constexpr const char *invalid =
	    "Ungueltige Eingabe, bitte eine nicht-negative ganze Zahl "
	    "eingeben.";

	// Input goes through a buffer of our own so that the pending prompt
	// is written out exactly when the program is about to wait for more.
	static char buf[buf_size];
	std::size_t pos = 0, fill = 0;
	bool ended = false;
	int rerr = 0;
	auto next = [&]() -> int {
		if (pos == fill) {
			if (ended)
				return EOF;
			std::fflush(stdout);
			ssize_t r;
			while ((r = read(STDIN_FILENO, buf, sizeof buf)) < 0 &&
			       errno == EINTR)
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

	std::puts("Gib nicht-negative ganze Zahlen ein (Ende=0)");
	bool any = false;
	std::int32_t result = 0;
	for (;;) {
		std::fputs("Zahl: ", stdout);
		std::int32_t v;
		Entry e = get(v);
		if (e == Entry::end) {
			std::putchar('\n');
			break;
		}
		if (e == Entry::bad) {
			std::puts(invalid);
			for (int c = next(); c != '\n' && c != EOF; c = next())
				;
			continue;
		}
		if (v == 0 && any)
			break;
		if (v == 0) {
			std::puts(
			    "Fehler: Keine Zahl eingegeben. Bitte geben Sie "
			    "mindestens eine Zahl ein.");
			continue;
		}
		result = any ? ggt(result, v) : v;
		any = true;
	}

	if (rerr != 0) {
		std::fflush(stdout);
		std::fprintf(stderr, "Fehler beim lesen der Eingabe: %s\n",
		             std::strerror(rerr));
		return 1;
	}
	if (!any) {
		std::fflush(stdout);
		std::fputs("Fehler: Keine Zahl eingegeben.\n", stderr);
		return 1;
	}
	std::printf("Groesster Gemeinsamer Teiler = %d\n", result);

	// A report that did not arrive is a failure, not a success.
	if (std::fflush(stdout) == EOF || std::ferror(stdout)) {
		std::fprintf(stderr, "Fehler beim schreiben der Ausgabe: %s\n",
		             std::strerror(errno));
		return 1;
	}
	return 0;
}
