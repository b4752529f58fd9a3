// Both programs as a user meets them: typed at in a real terminal, and with
// an output that cannot be written.
#include "child.hpp"
#include "texts.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{

const std::string spanstat = spanstat_path;
const std::string gcdloop = gcdloop_path;
const std::string full = "Fehler beim schreiben der Ausgabe: No space left on "
                         "device\n";
// The C runtime under wine reports a pipe without a reader as EINVAL.
const std::string broken = "Fehler beim schreiben der Ausgabe: " +
                           on_windows("Broken pipe", "Invalid argument") + "\n";

const std::string closed = "Fehler beim schreiben der Ausgabe: Bad file "
                           "descriptor\n";
const char *const nodev = "there is no /dev/full";
constexpr auto a_second = std::chrono::seconds(1);

struct Lost {
	const char *what;
	const std::string *bin;
	std::string input;
	Options opt;
	std::string err;
	int status;
	const char *not_on_windows = nullptr; // why the row cannot hold there
};

void PrintTo(const Lost &l, std::ostream *os)
{
	*os << l.what;
}

class LostOutput : public testing::TestWithParam<Lost>
{
};

// Each ends at once, even while input would go on for ever.
TEST_P(LostOutput, IsAFailureAtOnce)
{
	const auto &l = GetParam();
	if (l.not_on_windows)
		SKIP_ON_WINDOWS(l.not_on_windows);
	Child c(*l.bin, l.opt);
	c.send(l.input);
	EXPECT_EQ(c.finish(a_second + startup()), expect("", l.err, l.status));
}

Options endless(Options opt)
{
	opt.endless = "7\n";
	return opt;
}

// spanstat is asked to read /dev/zero, which has no end: a prompt that
// cannot be written must end it before it opens the file.
INSTANTIATE_TEST_SUITE_P(
    Output, LostOutput,
    testing::Values(
        Lost{"SpanstatFullDevice", &spanstat, "/dev/zero\n",
             Options{.out_file = "/dev/full"}, full, 1, nodev},
        Lost{"SpanstatNoOutput", &spanstat, "/dev/zero\n",
             Options{.out_shut = true}, closed, 1},
        Lost{"SpanstatClosedPipe", &spanstat, "/dev/zero\n",
             Options{.out_closed = true, .ignore_sigpipe = true}, broken, 1},
        // With SIGPIPE at its default the signal ends the program,
        // as it ends every Unix filter; Windows has no such signal.
        Lost{"SpanstatClosedPipeSignal", &spanstat, "/dev/zero\n",
             Options{.out_closed = true}, on_windows("", broken),
             windows ? 1 : 128 + SIGPIPE},
        Lost{"GcdloopFullDevice", &gcdloop, "12 18 0\n",
             Options{.out_file = "/dev/full"}, full, 1, nodev},
        Lost{"GcdloopClosedPipe", &gcdloop, "12 18 0\n",
             Options{.out_closed = true, .ignore_sigpipe = true}, broken, 1},
        // Many prompts, so that writes fail again and again before
        // the end.
        Lost{"GcdloopClosedPipeLongDialogue", &gcdloop,
             rep("12\n", 100000) + "0\n",
             Options{.out_closed = true, .ignore_sigpipe = true}, broken, 1},
        // As yes 7 | gcdloop > /dev/full, >&- and | head -c1.
        Lost{"GcdloopEndlessToFullDevice", &gcdloop, "",
             endless({.out_file = "/dev/full"}), full, 1, nodev},
        Lost{"GcdloopEndlessToNoOutput", &gcdloop, "",
             endless({.out_shut = true}), closed, 1},
        Lost{"GcdloopEndlessToClosedPipe", &gcdloop, "",
             endless({.out_closed = true, .ignore_sigpipe = true}), broken, 1},
        Lost{"GcdloopEndlessToClosedPipeSignal", &gcdloop, "",
             endless({.out_closed = true}), on_windows("", broken),
             windows ? 1 : 128 + SIGPIPE}),
    by_what);

// The prompt arrives, then the reader goes away: the report is lost.
TEST(LostReport, IsAFailure)
{
	Child c(spanstat, Options{.ignore_sigpipe = true});
	ASSERT_TRUE(c.wait_for(prompt)) << "got \"" << c.out << "\"";
	c.close_output();
	c.send("/dev/null\n");
	EXPECT_EQ(c.finish(), expect(prompt, broken, 1));
}

struct Slow {
	const char *what;
	const std::string *bin;
	std::string input;
	Options opt;
	std::string out;
};

void PrintTo(const Slow &s, std::ostream *os)
{
	*os << s.what;
}

class NonBlocking : public testing::TestWithParam<Slow>
{
};

// Streams inherited in non-blocking mode: input that is not there yet,
// and an output that is full, are waited for.
TEST_P(NonBlocking, StreamsAreWaitedFor)
{
	SKIP_ON_WINDOWS("its standard streams are never non-blocking");
	const auto &s = GetParam();
	Child c(*s.bin, s.opt);
	std::this_thread::sleep_for(std::chrono::milliseconds(100));
	c.send(s.input);
	EXPECT_EQ(c.finish(), expect(s.out, "", 0));
}

const std::string gcd_intro = intro_line + "\n";

INSTANTIATE_TEST_SUITE_P(
    Streams, NonBlocking,
    testing::Values(
        Slow{"SpanstatInput", &spanstat, "/dev/null\n",
             Options{.in_nonblocking = true}, prompt + head},
        Slow{"SpanstatOutput", &spanstat, "/dev/null\n",
             Options{.out_full = true}, prompt + head},
        Slow{"GcdloopInput", &gcdloop, "12 18 0\n",
             Options{.in_nonblocking = true},
             gcd_intro + P + P + P + "Groesster Gemeinsamer Teiler = 6\n"},
        // Far more than the pipe holds.
        Slow{"GcdloopOutput", &gcdloop, rep("12\n", 20000) + "18\n0\n",
             Options{.out_full = true},
             gcd_intro + rep(P, 20002) + "Groesster Gemeinsamer Teiler = 6\n"}),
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

class Terminal : public testing::Test
{
      protected:
	void SetUp() override
	{
		SKIP_ON_WINDOWS("under wine no terminal of this machine "
		                "reaches the program");
	}
};

TEST_F(Terminal, SpanstatDialogue)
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

TEST_F(Terminal, GcdloopDialogue)
{
	const std::string after18 = after12 + "18\r\n" + P;
	EXPECT_EQ(
	    type_at(gcdloop, Options{.terminal = true},
	            {{first, "12\n"}, {after12, "18\n"}, {after18, "0\n"}}),
	    (Result{after18 + "0\r\nGroesster Gemeinsamer Teiler = 6\r\n", "",
	            0}));
}

// Ctrl-D is not echoed; the program closes the open prompt itself.
TEST_F(Terminal, GcdloopEndsAtCtrlD)
{
	EXPECT_EQ(type_at(gcdloop, Options{.terminal = true},
	                  {{first, "12\n"}, {after12, "\x04"}}),
	          (Result{after12 + "\r\nGroesster Gemeinsamer Teiler = 12\r\n",
	                  "", 0}));
}

// At a terminal, what spanstat leaves unread goes to the shell that
// started it.  Here cat stands in for the shell: it shows whatever is left
// of the line after the name, and Ctrl-D then ends it.
class TerminalLeftover : public Terminal
{
      protected:
	void SetUp() override
	{
		Terminal::SetUp();
		if (IsSkipped())
			return;
		char tmpl[] = "/tmp/spanstat-tty-XXXXXX";
		ASSERT_NE(mkdtemp(tmpl), nullptr);
		dir = tmpl;
		std::ofstream(dir / "text.txt") << "Hallo\n";
	}
	void TearDown() override
	{
		if (!dir.empty())
			fs::remove_all(dir);
	}
	Result type(const std::string &keys) const
	{
		return type_at(
		    spanstat,
		    Options{.cwd = dir, .terminal = true, .then_cat = true},
		    {{prompt, keys + "\x04"}});
	}
	fs::path dir;
};

const std::string report = "\r\nHaeufigkeitsverteilung der Wortlaengen:\r\n"
                           "Wortlaenge 5: 1\r\n";

TEST_F(TerminalLeftover, NothingOfTheNamesLineReachesTheShell)
{
	EXPECT_EQ(type("text.txt touch x\n"),
	          (Result{prompt + "text.txt touch x\r\n" + report, "", 0}));
}

TEST_F(TerminalLeftover, NothingOfATooLongNameReachesTheShell)
{
	const std::string line = std::string(300, '0') + " tail words";
	EXPECT_EQ(type(line + "\n"),
	          (Result{prompt + line + "\r\n" +
	                      "Fehler beim oeffnen der Datei: File name too "
	                      "long\r\n",
	                  "", 1}));
}

TEST_F(TerminalLeftover, TheNextLineReachesTheShellWhole)
{
	EXPECT_EQ(type("text.txt\nzweite Zeile\n"),
	          (Result{prompt + "text.txt\r\nzweite Zeile\r\n" + report +
	                      "zweite Zeile\r\n",
	                  "", 0}));
}

} // namespace
