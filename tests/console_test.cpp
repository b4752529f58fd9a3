// Both programs as a user meets them: typed at in a real terminal, and with
// an output that cannot be written.
#include "child.hpp"
#include "texts.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{

const std::string spanstat = SPANSTAT;
const std::string gcdloop = GCDLOOP;
const std::string full = "Fehler beim schreiben der Ausgabe: No space left on "
                         "device\n";
const std::string broken = "Fehler beim schreiben der Ausgabe: Broken pipe\n";

struct Lost {
	const char *what;
	const std::string *bin;
	std::string input;
	Options opt;
	std::string err;
	int status;
};

void PrintTo(const Lost &l, std::ostream *os)
{
	*os << l.what;
}

class LostOutput : public testing::TestWithParam<Lost>
{
};

TEST_P(LostOutput, IsAFailure)
{
	const auto &l = GetParam();
	EXPECT_EQ(run(*l.bin, l.input, l.opt), (Result{"", l.err, l.status}));
}

INSTANTIATE_TEST_SUITE_P(
    Output, LostOutput,
    testing::Values(
        Lost{"SpanstatFullDevice", &spanstat, "/dev/null\n",
             Options{.out_file = "/dev/full"}, full, 1},
        Lost{"SpanstatClosedPipe", &spanstat, "/dev/null\n",
             Options{.out_closed = true, .ignore_sigpipe = true}, broken, 1},
        // With SIGPIPE at its default the signal ends the program,
        // as it ends every Unix filter.
        Lost{"SpanstatClosedPipeSignal", &spanstat, "/dev/null\n",
             Options{.out_closed = true}, "", 128 + SIGPIPE},
        Lost{"GcdloopFullDevice", &gcdloop, "12 18 0\n",
             Options{.out_file = "/dev/full"}, full, 1},
        Lost{"GcdloopClosedPipe", &gcdloop, "12 18 0\n",
             Options{.out_closed = true, .ignore_sigpipe = true}, broken, 1},
        // Many prompts, so that writes fail again and again before
        // the end.
        Lost{"GcdloopClosedPipeLongDialogue", &gcdloop,
             rep("12\n", 100000) + "0\n",
             Options{.out_closed = true, .ignore_sigpipe = true}, broken, 1}),
    by_what);

// Runs bin in a terminal; at each step waits until the screen shows the
// step's text, then types its keys.  Returns how the run ended.
Result type_at(const std::string &bin, const Options &opt,
               const std::vector<std::pair<std::string, std::string>> &steps)
{
	Child c(bin, opt);
	for (const auto &[screen, keys] : steps) {
		EXPECT_TRUE(c.wait_for(screen))
		    << "screen: \"" << c.out << "\"";
		EXPECT_EQ(c.out, screen);
		c.send(keys);
	}
	return c.finish();
}

TEST(Terminal, SpanstatDialogue)
{
	char tmpl[] = "/tmp/spanstat-tty-XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	fs::path dir = tmpl;
	std::ofstream(dir / "text.txt") << "Hallo Welt, es geht's!\n";
	Result r = type_at(spanstat, Options{.cwd = dir, .terminal = true},
	                   {{prompt, "text.txt\n"}});
	fs::remove_all(dir);
	EXPECT_EQ(r,
	          (Result{prompt + "text.txt\r\n\r\n"
	                           "Haeufigkeitsverteilung der Wortlaengen:\r\n"
	                           "Wortlaenge 1: 1\r\nWortlaenge 2: 1\r\n"
	                           "Wortlaenge 4: 2\r\nWortlaenge 5: 1\r\n",
	                  "", 0}));
}

const std::string first = intro_line + "\r\n" + P;
const std::string after12 = first + "12\r\n" + P;

TEST(Terminal, GcdloopDialogue)
{
	const std::string after18 = after12 + "18\r\n" + P;
	EXPECT_EQ(
	    type_at(gcdloop, Options{.terminal = true},
	            {{first, "12\n"}, {after12, "18\n"}, {after18, "0\n"}}),
	    (Result{after18 + "0\r\nGroesster Gemeinsamer Teiler = 6\r\n", "",
	            0}));
}

// Ctrl-D is not echoed; the program closes the open prompt itself.
TEST(Terminal, GcdloopEndsAtCtrlD)
{
	EXPECT_EQ(type_at(gcdloop, Options{.terminal = true},
	                  {{first, "12\n"}, {after12, "\x04"}}),
	          (Result{after12 + "\r\nGroesster Gemeinsamer Teiler = 12\r\n",
	                  "", 0}));
}

} // namespace
