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

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

int main()
{
	constexpr std::size_t name_max = 255;
	constexpr std::size_t buf_size = 256 * 1024;
	constexpr std::size_t len_max = 99;
	constexpr std::size_t uncounted = len_max + 1;

	constexpr auto isword = [] {
		std::array<bool, 256> t{};
		for (std::size_t c = '0'; c <= '9'; c++)
			t[c] = true;
		for (std::size_t c = 'A'; c <= 'Z'; c++)
			t[c] = t[c - 'A' + 'a'] = true;
		return t;
	}();
	auto iswhite = [](unsigned char c) {
		return c == ' ' || (c >= '\t' && c <= '\r');
	};

	std::fputs("Bitte gib den Dateinamen ein (z.B. text.txt oder Pfad): ",
	           stdout);
	std::fflush(stdout);

	// One byte per read(2), so that the input after the name stays unread
	// for whoever reads standard input next.
	char name[name_max + 1];
	std::size_t n = 0;
	bool toolong = false;
	for (;;) {
		unsigned char c;
		ssize_t r = read(STDIN_FILENO, &c, 1);
		if (r < 0 && errno == EINTR)
			continue;
		if (r < 0) {
			std::fprintf(stderr, "Fehler beim lesen der Eingabe: %s\n",
			             std::strerror(errno));
			return 1;
		}
		if (r == 0 || iswhite(c)) {
			if (n > 0 || r == 0)
				break;
			continue;
		}
		if (n == name_max) {
			toolong = true;
			break;
		}
		name[n++] = static_cast<char>(c);
	}
	if (n == 0) {
		std::fputs("Fehler: Kein Dateiname eingegeben.\n", stderr);
		return 1;
	}
	name[n] = '\0';

	// A cut name could open another file than the one typed, and a zero
	// byte would cut it as well; no file has such a name.
	int fd = -1;
	if (toolong)
		errno = ENAMETOOLONG;
	else if (std::strlen(name) != n)
		errno = EINVAL;
	else
		while ((fd = open(name, O_RDONLY)) < 0 && errno == EINTR)
			;
	if (fd < 0) {
		std::fprintf(stderr, "Fehler beim oeffnen der Datei: %s\n",
		             std::strerror(errno));
		return 1;
	}

	// Indexed by word length; entry 0 takes the empty runs between two
	// separators and entry 100 every word too long to count, so that the
	// loop needs no test before it counts.
	std::array<std::uint64_t, uncounted + 1> tally{};
	std::size_t len = 0;
	static unsigned char buf[buf_size];
	for (;;) {
		ssize_t r = read(fd, buf, sizeof buf);
		if (r < 0 && errno == EINTR)
			continue;
		if (r < 0) {
			std::fprintf(stderr, "Fehler beim lesen der Datei: %s\n",
			             std::strerror(errno));
			close(fd);
			return 1;
		}
		if (r == 0)
			break;
		for (ssize_t i = 0; i < r; i++) {
			if (isword[buf[i]]) {
				if (len < uncounted)
					len++;
			} else {
				tally[len]++;
				len = 0;
			}
		}
	}
	tally[len]++;
	close(fd);

	std::fputs("\nHaeufigkeitsverteilung der Wortlaengen:\n", stdout);
	for (std::size_t i = 1; i <= len_max; i++)
		if (tally[i] > 0)
			std::printf("Wortlaenge %zu: %llu\n", i,
			            static_cast<unsigned long long>(tally[i]));
	return 0;
}
