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

// A step of a dialogue at a terminal: what the screen shows, then the keys
// typed.  Enter is CR, as a keyboard sends it.  Keys to the shell are for
// whatever reads the terminal once the program has ended.
struct Step {
	std::string screen;
	std::string keys;
	bool to_shell = false;
};

// What the terminal shows of a program's output.  Natively that is the
// bytes themselves; under wine the console host draws them (see screen).
std::string shown(const std::string &out)
{
	return windows ? screen(out) : out;
}

// Runs bin in a terminal; at each step waits until the screen shows the
// step's text, then types its keys.  Returns how the run ended, with what
// the screen shows for its output.  Under wine the console host takes the
// terminal out of canonical mode only when the program starts to read, and
// gives it back when the program ends; keys typed before would be echoed by
// the terminal and lost.  So there each step also waits for its reader.
//
// The host leaves the terminal's signal keys on, so the terminal itself
// turns Ctrl-Z into a stop signal (SIGTSTP) for the processes at it, and
// the host never sees the key.  A Windows console takes Ctrl-Z as a key
// (then Enter, it ends the input), so under wine the signal keys are
// turned off, as stty -isig would, before keys are typed to the host,
// which reads single keys by then.  The host gives the terminal back in
// the mode it found, signal keys and all.
Result type_at(const std::string &bin, const Options &opt,
               const std::vector<Step> &steps)
{
	Child c(bin, opt);
	for (const auto &step : steps) {
		bool ready = c.wait_until([&] {
			return shown(c.out) == step.screen &&
			       (!windows || c.canonical() == step.to_shell);
		});
		EXPECT_TRUE(ready) << "screen: \"" << shown(c.out) << "\"";
		if (windows && ready && !step.to_shell) {
			EXPECT_TRUE(c.signal_keys_off());
		}
		c.send(step.keys);
	}
	// The console host can outlive the program and read the terminal
	// after it gave it back: the keys it takes then are lost.  So under
	// wine the shell's keys are typed again until the shell has ended.
	constexpr auto again = std::chrono::milliseconds(250);
	constexpr int tries = 20;
	if (windows && !steps.empty() && steps.back().to_shell)
		for (int i = 0;
		     i < tries &&
		     !c.wait_until([&] { return c.closed(); }, again);
		     i++)
			c.send(steps.back().keys);
	Result r = c.finish();
	r.out = shown(r.out);
	return r;
}

struct Typed {
	const char *what;
	std::string name;        // of the file, typed after the blanks
	std::size_t blanks = 0;  // typed before the name
	std::string echo_name{}; // shown for the name, where not as typed
	std::string keys{};      // typed for the name, where not the name
	bool opens = true;       // whether the file is found
};

void PrintTo(const Typed &t, std::ostream *os)
{
	*os << t.what;
}

class TypedName : public testing::TestWithParam<Typed>
{
};

// A name typed at the terminal opens its file, umlauts and all, whatever
// the code pages of a Windows console.
TEST_P(TypedName, OpensTheFile)
{
	fs::path dir = scratch_dir("spanstat-tty");
	const auto &t = GetParam();
	fs::create_directories((dir / t.name).parent_path());
	std::ofstream(dir / t.name) << "Hallo Welt, es geht's!\n";
	const std::string blanks(t.blanks, ' ');
	const std::string &keys = t.keys.empty() ? t.name : t.keys;
	Result r = type_at(spanstat, Options{.cwd = dir, .terminal = true},
	                   {{prompt, blanks + keys + "\r"}});
	fs::remove_all(dir);
	const std::string shown = prompt + blanks +
	                          (t.echo_name.empty() ? keys : t.echo_name) +
	                          "\r\n";
	const Result opened{shown + "\r\nHaeufigkeitsverteilung der "
	                            "Wortlaengen:\r\n"
	                            "Wortlaenge 1: 1\r\nWortlaenge 2: 1\r\n"
	                            "Wortlaenge 4: 2\r\nWortlaenge 5: 1\r\n",
	                    "", 0};
	const Result missing{shown + "Fehler beim oeffnen der Datei: No such "
	                             "file or directory\r\n",
	                     "", 1};
	EXPECT_EQ(r, t.opens ? opened : missing);
}

INSTANTIATE_TEST_SUITE_P(
    Terminal, TypedName,
    testing::Values(
        Typed{"Plain", "text.txt"},
        // In both code pages of a German system, 850 for the console and
        // 1252 for ANSI, but at other bytes.
        Typed{"Umlaut", "Käse.txt"},
        // Its byte in code page 850 is "á" in 1252: read in the wrong
        // page, the name would name another file, not none.
        Typed{"SharpS", "Straße.txt"},
        // Not in the console's code page 850.
        Typed{"Euro", "€uro.txt"},
        // In no code page of a German system.
        Typed{"Greek", "Ελλάδα.txt"},
        // The Windows build reads the console 1365 UTF-16
        // units at a time, so that the pair of the emoji is
        // split between two reads.  The console host of wine
        // draws each half as a replacement character.
        Typed{"OutsideBmpAcrossReads", "😀.txt", 1364,
              on_windows("😀.txt", "\ufffd\ufffd.txt")},
        // As Explorer's "Als Pfad kopieren" gives a path on
        // Windows; elsewhere a quote is a character of a name
        // and a blank ends it.
        Typed{"QuotedPathWithBlanks", "Eigene Dateien/Neues Textdokument.txt",
              0, "", "\"Eigene Dateien\\Neues Textdokument.txt\"", windows},
        Typed{"QuotedPathWithBlanksAndUmlaut", "Max Mustermann/Käse Brot.txt",
              0, "", "\"Max Mustermann\\Käse Brot.txt\" und mehr", windows}),
    by_what);

const std::string first = intro_line + "\r\n" + P;
const std::string after12 = first + "12\r\n" + P;
const std::string after18 = after12 + "18\r\n" + P;

TEST(Terminal, GcdloopDialogue)
{
	EXPECT_EQ(
	    type_at(gcdloop, Options{.terminal = true},
	            {{first, "12\r"}, {after12, "18\r"}, {after18, "0\r"}}),
	    (Result{after18 + "0\r\nGroesster Gemeinsamer Teiler = 6\r\n", "",
	            0}));
}

// The keys that end the input at a terminal: Ctrl-D, and at a Windows
// console Ctrl-Z then Enter.
const std::string end_keys = on_windows("\x04", "\x1a\r");

struct Ended {
	const char *what;
	const std::string *bin;
	std::vector<Step> steps; // the last one types end_keys
	std::string screen;      // at the end
	int status;
};

void PrintTo(const Ended &e, std::ostream *os)
{
	*os << e.what;
}

class EndOfInput : public testing::TestWithParam<Ended>
{
};

// Standard error is the terminal too, so a message shows on the screen.
TEST_P(EndOfInput, EndsTheDialogue)
{
	const auto &e = GetParam();
	EXPECT_EQ(type_at(*e.bin, Options{.terminal = true}, e.steps),
	          (Result{e.screen, "", e.status}));
}

const std::string gcd12 = "Groesster Gemeinsamer Teiler = 12\r\n";

INSTANTIATE_TEST_SUITE_P(Terminal, EndOfInput,
                         testing::Values(
                             // Ctrl-D is not echoed, and both programs close
                             // the open prompt themselves.  The console shows
                             // Ctrl-Z as ^Z and ends the line at Enter, so the
                             // line end that they add there leaves a blank
                             // row.
                             Ended{"GcdloopAfterANumber",
                                   &gcdloop,
                                   {{first, "12\r"}, {after12, end_keys}},
                                   after12 + on_windows("\r\n", "^Z\r\n\r\n") +
                                       gcd12,
                                   0},
                             // The message stands on a row of its own.
                             Ended{"SpanstatBeforeAName",
                                   &spanstat,
                                   {{prompt, end_keys}},
                                   prompt + on_windows("\r\n", "^Z\r\n\r\n") +
                                       "Fehler: Kein Dateiname eingegeben.\r\n",
                                   1}),
                         by_what);

const std::string report = "\r\nHaeufigkeitsverteilung der Wortlaengen:\r\n"
                           "Wortlaenge 5: 1\r\n";
const std::string shell_prompt = "$ ";

// At a terminal, what spanstat leaves unread goes to the shell that
// started it.  Here cat stands in for the shell: after the shell's prompt
// it shows whatever is left of the line after the name, and Ctrl-D then
// ends it.
class TerminalLeftover : public testing::Test
{
      protected:
	void SetUp() override
	{
		dir = scratch_dir("spanstat-tty");
		std::ofstream(dir / "text.txt") << "Hallo\n";
	}
	void TearDown() override
	{
		fs::remove_all(dir);
	}
	Result type(const std::vector<Step> &steps) const
	{
		return type_at(
		    spanstat,
		    Options{.cwd = dir, .terminal = true, .then_cat = true},
		    steps);
	}
	// Types the line, then Ctrl-D to the shell once the screen shows
	// what the program answered and the shell's prompt.
	Result type_line(const std::string &line,
	                 const std::string &answer) const
	{
		const std::string screen =
		    prompt + line + "\r\n" + answer + shell_prompt;
		return type({{prompt, line + "\r"}, {screen, "\x04", true}});
	}
	fs::path dir;
};

TEST_F(TerminalLeftover, NothingOfTheNamesLineReachesTheShell)
{
	EXPECT_EQ(
	    type_line("text.txt touch x", report),
	    (Result{prompt + "text.txt touch x\r\n" + report + shell_prompt, "",
	            0}));
}

TEST_F(TerminalLeftover, NothingOfATooLongNameReachesTheShell)
{
	const std::string line = std::string(300, '0') + " tail words";
	const std::string refused =
	    "Fehler beim oeffnen der Datei: File name too long\r\n";
	EXPECT_EQ(
	    type_line(line, refused),
	    (Result{prompt + line + "\r\n" + refused + shell_prompt, "", 1}));
}

// The second line is typed ahead, before spanstat has read the first.
TEST_F(TerminalLeftover, TheNextLineReachesTheShellWhole)
{
	SKIP_ON_WINDOWS("the console host of wine reads what is typed ahead, "
	                "and drops it when the program ends");
	EXPECT_EQ(type({{prompt, "text.txt\rzweite Zeile\r\x04"}}),
	          (Result{prompt + "text.txt\r\nzweite Zeile\r\n" + report +
	                      shell_prompt + "zweite Zeile\r\n",
	                  "", 0}));
}

// Double-clicked in Explorer, a Windows program gets a console of its own,
// which closes when the program ends, and its result with it; so there the
// program waits for Enter or Ctrl-Z, whichever way it ended, and then ends
// as it would have.  wine gives such a console to a program it starts
// directly on a terminal.  Elsewhere nothing waits.
//
// Ctrl-C ends the wait too, but wine's console host cannot show it here:
// it gives the key to a read only while one waits, and drops it otherwise,
// and the screen does not tell when the program has begun to read.
const std::string wait_prompt = "Zum Beenden die Eingabetaste druecken.";

struct Alone {
	const char *what;
	const std::string *bin;
	std::vector<Step> steps; // the dialogue
	std::string screen;      // at its end, before the wait
	std::string key;         // typed to end the wait
	int status;
};

void PrintTo(const Alone &a, std::ostream *os)
{
	*os << a.what;
}

class ConsoleOfItsOwn : public testing::TestWithParam<Alone>
{
};

TEST_P(ConsoleOfItsOwn, WaitsForAKeyBeforeItCloses)
{
	const auto &a = GetParam();
	fs::path dir = scratch_dir("spanstat-tty");
	std::ofstream(dir / "text.txt") << "Hallo\n";
	std::vector<Step> steps = a.steps;
	const std::string screen = a.screen + (windows ? wait_prompt : "");
	if (windows)
		steps.push_back({screen, a.key});
	Result r = type_at(*a.bin,
	                   Options{.cwd = dir, .terminal = true, .alone = true},
	                   steps);
	fs::remove_all(dir);
	EXPECT_EQ(r, (Result{screen, "", a.status}));
}

const std::string gcd6 = after18 + "0\r\nGroesster Gemeinsamer Teiler = 6\r\n";

INSTANTIATE_TEST_SUITE_P(
    Terminal, ConsoleOfItsOwn,
    testing::Values(Alone{"SpanstatEnterAfterTheReport",
                          &spanstat,
                          {{prompt, "text.txt\r"}},
                          prompt + "text.txt\r\n" + report,
                          "\r",
                          0},
                    Alone{"SpanstatCtrlZAfterAnError",
                          &spanstat,
                          {{prompt, end_keys}},
                          prompt + on_windows("\r\n", "^Z\r\n\r\n") +
                              "Fehler: Kein Dateiname eingegeben.\r\n",
                          "\x1a",
                          1},
                    Alone{
                        "GcdloopEnterAfterTheResult",
                        &gcdloop,
                        {{first, "12\r"}, {after12, "18\r"}, {after18, "0\r"}},
                        gcd6,
                        "\r",
                        0},
                    Alone{"GcdloopCtrlZAfterAnError",
                          &gcdloop,
                          {{first, end_keys}},
                          first + on_windows("\r\n", "^Z\r\n\r\n") +
                              "Fehler: Keine Zahl eingegeben.\r\n",
                          "\x1a",
                          1}),
    by_what);

} // namespace
