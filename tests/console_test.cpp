// Both programs as a user meets them: typed at in a real terminal, and with
// an output that cannot be written.
#include "child.hpp"
#include "texts.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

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

// Waits for the transcript to reach want, then types keys.
void expect_then_type(Child &c, const std::string &want, std::string_view keys)
{
	ASSERT_TRUE(c.wait_for(want)) << "screen: \"" << c.out << "\"";
	EXPECT_EQ(c.out, want);
	c.send(keys);
}

TEST(Terminal, SpanstatDialogue)
{
	char tmpl[] = "/tmp/spanstat-tty-XXXXXX";
	ASSERT_NE(mkdtemp(tmpl), nullptr);
	fs::path dir = tmpl;
	std::ofstream(dir / "text.txt") << "Hallo Welt, es geht's!\n";
	Child c(spanstat, Options{.cwd = dir, .terminal = true});
	expect_then_type(c, prompt, "text.txt\n");
	Result r = c.finish();
	fs::remove_all(dir);
	EXPECT_EQ(r,
	          (Result{prompt + "text.txt\r\n\r\n"
	                           "Haeufigkeitsverteilung der Wortlaengen:\r\n"
	                           "Wortlaenge 1: 1\r\nWortlaenge 2: 1\r\n"
	                           "Wortlaenge 4: 2\r\nWortlaenge 5: 1\r\n",
	                  "", 0}));
}

TEST(Terminal, GcdloopDialogue)
{
	Child c(gcdloop, Options{.terminal = true});
	std::string screen = intro_line + "\r\n" + P;
	expect_then_type(c, screen, "12\n");
	expect_then_type(c, screen += "12\r\n" + P, "18\n");
	expect_then_type(c, screen += "18\r\n" + P, "0\n");
	EXPECT_EQ(c.finish(),
	          (Result{screen + "0\r\nGroesster Gemeinsamer Teiler = 6\r\n",
	                  "", 0}));
}

TEST(Terminal, GcdloopEndsAtCtrlD)
{
	Child c(gcdloop, Options{.terminal = true});
	std::string screen = intro_line + "\r\n" + P;
	expect_then_type(c, screen, "12\n");
	expect_then_type(c, screen += "12\r\n" + P, "\x04");
	EXPECT_EQ(c.finish(),
	          (Result{screen + "\r\nGroesster Gemeinsamer Teiler = 12\r\n",
	                  "", 0}));
}

} // namespace
