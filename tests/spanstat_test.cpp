// End-to-end dialogues with spanstat: a file is laid out in a scratch
// folder, its name typed at the prompt, and standard output, standard error
// and the exit status compared byte for byte.
#include "child.hpp"
#include "texts.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace fs = std::filesystem;

namespace
{

const std::string bin = spanstat_path;

class Spanstat : public testing::Test
{
      protected:
	void SetUp() override
	{
		dir = scratch_dir("spanstat-test");
	}
	void TearDown() override
	{
		fs::remove_all(dir);
	}

	void put(const std::string &name, std::string_view bytes) const
	{
		fs::create_directories((dir / name).parent_path());
		std::ofstream f(dir / name, std::ios::binary);
		f.write(bytes.data(),
		        static_cast<std::streamsize>(bytes.size()));
	}

	Result type(std::string_view input) const
	{
		return run(bin, input, dir);
	}

	// Types input and checks the result, with cat reading standard input
	// after spanstat, so that what spanstat left unread follows the
	// report; once through a pipe (written a byte at a time where bytewise)
	// and once from a regular file.
	void expect_left(const std::string &input, Result want,
	                 const std::string &left, bool bytewise = false) const
	{
		want.out += left;
		Options opt{
		    .cwd = dir, .in_bytewise = bytewise, .then_cat = true};
		EXPECT_EQ(run(bin, input, opt), want) << "through a pipe";
		put("stdin", input);
		opt.in_file = dir / "stdin";
		EXPECT_EQ(run(bin, "", opt), want) << "from a regular file";
	}

	fs::path dir;
};

// A file's bytes, given as they are or, for the large ones, made by a
// function when the test runs.
struct Text {
	Text(const char *w, std::string bytes, std::string r)
	    : what(w), file([b = std::move(bytes)] { return b; }),
	      report(std::move(r))
	{
	}
	Text(const char *w, std::string (*make)(), std::string r)
	    : what(w), file(make), report(std::move(r))
	{
	}
	const char *what;
	std::function<std::string()> file;
	std::string report; // the lines after the heading
};

void PrintTo(const Text &t, std::ostream *os)
{
	*os << t.what;
}

class Counts : public Spanstat, public testing::WithParamInterface<Text>
{
};

TEST_P(Counts, ReportsWordLengths)
{
	put("text.txt", GetParam().file());
	EXPECT_EQ(type("text.txt\n"),
	          expect(prompt + head + GetParam().report, "", 0));
}

std::string every_byte()
{
	std::string s;
	for (int c = 0; c <= 0xff; c++)
		s += {'x', static_cast<char>(c)};
	return s;
}

std::string high_bytes()
{
	std::string s = "x";
	for (int c = 0x80; c <= 0xff; c++)
		s += {static_cast<char>(c), 'x'};
	return s;
}

// The bytes either side of each range of word bytes, DEL and the ends of
// the high bytes, each after 64 words of a length of its own: 2 for the
// first, 4 for the next, up to 18.  A word and its separator take an odd
// number of bytes, so each separator falls once on each place of a block;
// made a word byte, it would join its 64 words into one run too long to
// count, and take its length from the report.
std::string borders_at_every_place()
{
	const std::string separators = "/:@[`{\x7f\x80\xff";
	const std::string words = "09AZaz09AZaz09AZaz";
	std::string s;
	for (std::size_t i = 0; i < separators.size(); i++)
		for (int n = 0; n < 64; n++)
			s += words.substr(0, 2 * i + 2) + separators[i];
	return s;
}

// A word of one letter that ends a row of n bytes, and another that ends
// the file one byte short of a second row: what pads the last row at the
// end of the file must leave no byte of the row before it.  A row of the
// scan is 32 to 512 bytes.
template <std::size_t n> std::string short_of_two_rows()
{
	return rep(" ", n - 1) + "a" + rep(" ", n - 2) + "b";
}

INSTANTIATE_TEST_SUITE_P(
    Files, Counts,
    testing::Values(
        Text{"Example", "Hallo Welt, es geht's!\n",
             "Wortlaenge 1: 1\nWortlaenge 2: 1\n"
             "Wortlaenge 4: 2\nWortlaenge 5: 1\n"},
        Text{"Empty", "", ""},
        // Nothing but separators, line ends of both kinds among them: no
        // word.
        Text{"OnlySeparators", " \n\t,.;\r\n", ""},
        Text{"LastLineWithoutLineEnd", "eins zwei\ndrei", "Wortlaenge 4: 3\n"},
        Text{"CarriageReturnsSeparate", "ein zwei\r\ndrei\r\n",
             "Wortlaenge 3: 1\nWortlaenge 4: 2\n"},
        Text{"ApostropheHyphenDigits", "don't E-Mail a1b2\n",
             "Wortlaenge 1: 2\nWortlaenge 3: 1\nWortlaenge 4: 2\n"},
        // The neighbours of each range separate; the ranges join.
        Text{"RangeBorders", "0/9:A@Z[a`z{ 09AZaz\n",
             "Wortlaenge 1: 6\nWortlaenge 6: 1\n"},
        Text{"RangeBordersAtEveryPlaceOfABlock", borders_at_every_place,
             "Wortlaenge 2: 64\nWortlaenge 4: 64\nWortlaenge 6: 64\n"
             "Wortlaenge 8: 64\nWortlaenge 10: 64\nWortlaenge 12: 64\n"
             "Wortlaenge 14: 64\nWortlaenge 16: 64\nWortlaenge 18: 64\n"},
        Text{"ControlCharacters",
             "a\x01"
             "b\x7f"
             "c\x1f"
             "d\n",
             "Wortlaenge 1: 4\n"},
        Text{"HighBytesSeparate", high_bytes, "Wortlaenge 1: 129\n"},
        Text{"UmlautInUtf8", "K\xc3\xa4se\n",
             "Wortlaenge 1: 1\nWortlaenge 2: 1\n"},
        Text{"UmlautInLatin1", "K\xe4se gro\xdf\n",
             "Wortlaenge 1: 1\nWortlaenge 2: 1\n"
             "Wortlaenge 3: 1\n"},
        Text{"ZeroByteSeparates", std::string("ab\0cd ef\n", 9),
             "Wortlaenge 2: 3\n"},
        // Ctrl-Z, which ends a file read as text on Windows.
        Text{"ControlZSeparates",
             "ab\x1a"
             "cd\x1a\x1a"
             "ef\x1a\n",
             "Wortlaenge 2: 3\n"},
        // x, then byte 0, x, byte 1 ... x, byte 255: the digits and the
        // two alphabets join their x into runs of 21, 53 and 53.
        Text{"EveryByteValue", every_byte,
             "Wortlaenge 1: 191\nWortlaenge 21: 1\nWortlaenge 53: 2\n"},
        Text{"Utf16Text", std::string("W\0o\0r\0t\0\n\0", 10),
             "Wortlaenge 1: 4\n"},
        Text{"AscendingOrder", "aaaa a aa\n",
             "Wortlaenge 1: 1\nWortlaenge 2: 1\nWortlaenge 4: 1\n"},
        Text{"NinetyNineCountsHundredDoesNot",
             rep("a", 99) + " " + rep("b", 100) + " " + rep("c", 101) + " x\n",
             "Wortlaenge 1: 1\nWortlaenge 99: 1\n"},
        // Lines far longer than any buffer a reader might pick.
        Text{"LongLineOfWords", rep("wort ", 1000) + "\n",
             "Wortlaenge 4: 1000\n"},
        Text{"WordAfterManyBlanks", rep(" ", 994) + "abcdefghij\n",
             "Wortlaenge 10: 1\n"},
        Text{"VeryLongRunIsOneWord", rep("a", 1050) + "\nok\n",
             "Wortlaenge 2: 1\n"},
        Text{"OneByteShortOfTwoRowsOf32", short_of_two_rows<32>,
             "Wortlaenge 1: 2\n"},
        Text{"OneByteShortOfTwoRowsOf64", short_of_two_rows<64>,
             "Wortlaenge 1: 2\n"},
        Text{"OneByteShortOfTwoRowsOf128", short_of_two_rows<128>,
             "Wortlaenge 1: 2\n"},
        Text{"OneByteShortOfTwoRowsOf256", short_of_two_rows<256>,
             "Wortlaenge 1: 2\n"},
        Text{"OneByteShortOfTwoRowsOf512", short_of_two_rows<512>,
             "Wortlaenge 1: 2\n"},
        Text{"WordAcrossReadBuffers",
             [] { return rep(" ", 1024 * 1024 - 3) + "abcdef"; },
             "Wortlaenge 6: 1\n"},
        Text{"ManyLines", [] { return rep("ab cde\n", 200000); },
             "Wortlaenge 2: 200000\nWortlaenge 3: 200000\n"}),
    by_what);

struct Name {
	const char *what;
	std::string input;
	std::string err;
	int status;
	std::string left; // what the next reader of standard input gets
	// Written after the prompt where the input ends before a name: the
	// line end that a terminal then lacks.
	std::string ended = "";
	bool bytewise = false; // piped a byte at a time
};

void PrintTo(const Name &n, std::ostream *os)
{
	*os << n.what;
}

class Names : public Spanstat, public testing::WithParamInterface<Name>
{
};

const std::string name255(255, 'n');

// A name's line may give the path of the test's folder as {dir}, as Windows
// writes it (wine puts the root of this system at Z:).
TEST_P(Names, TakeTheFirstWordAndConsumeItsLine)
{
	for (const char *name :
	     {"text.txt", "Käse.txt", "Übung.txt", "Straße.txt",
	      "Neues Textdokument.txt", "Eigene Dateien/Käse.txt",
	      "‚Zitat‘.txt", "Кatze.txt", "Țara.txt"})
		put(name, "ein Wort\n");
	put(name255, "ein Wort\n");
	put("a", "abc\n");
	const auto &p = GetParam();
	std::string out = prompt + p.ended +
	                  (p.status == 0 ? head + "Wortlaenge 3: 1\n"
	                                          "Wortlaenge 4: 1\n"
	                                 : "");
	std::string input = p.input, path = "Z:" + dir.string();
	std::replace(path.begin(), path.end(), '/', '\\');
	if (auto at = input.find("{dir}"); at != input.npos)
		input.replace(at, 5, path);
	expect_left(input, expect(out, p.err, p.status), p.left, p.bytewise);
}

const std::string missing = "Fehler beim oeffnen der Datei: No such file or "
                            "directory\n";
const std::string toolong = "Fehler beim oeffnen der Datei: File name too "
                            "long\n";
const std::string invalid = "Fehler beim oeffnen der Datei: Invalid "
                            "argument\n";
const std::string none = "Fehler: Kein Dateiname eingegeben.\n";

// A name whose file Windows finds and no other system does.
Name opens_on_windows(const char *what, std::string input,
                      std::string left = "")
{
	return {what, std::move(input), on_windows(missing, ""),
	        windows ? 0 : 1, std::move(left)};
}

// Text as UTF-16 LE, which Windows PowerShell 5.1 pipes after FF FE.
std::string utf16(std::u16string_view text)
{
	std::string s;
	for (char16_t unit : text)
		s += {static_cast<char>(unit & 0xff),
		      static_cast<char>(unit >> 8)};
	return s;
}

// A name's line piped as UTF-16 LE after FF FE, with a line after it, as
// Windows PowerShell 5.1 pipes text.  Elsewhere the name is its bytes up to
// the first byte of white space, and the next reader gets what follows the
// first byte 0x0a, the zero byte of the line end's unit first.  Piped a byte
// at a time, as a writer whose writes end inside units may pipe it, each
// unit reaches spanstat in two reads.
Name piped_as_utf16(const char *what, std::u16string_view name,
                    const std::string &elsewhere, bool bytewise = false)
{
	Name n{what, "\xff\xfe" + utf16(name) + utf16(u"\r\nzwei\r\n"),
	       on_windows(elsewhere, ""), windows ? 0 : 1,
	       on_windows(std::string(1, '\0'), "") + utf16(u"zwei\r\n")};
	n.bytewise = bytewise;
	return n;
}

INSTANTIATE_TEST_SUITE_P(
    Input, Names,
    testing::Values(
        Name{"Plain", "text.txt\n", "", 0, ""},
        // Typed at a shell's terminal, the rest would run as a command.
        Name{"RestOfLineDropped", "text.txt touch x\n", "", 0, ""},
        Name{"NextLineLeft", "text.txt rest\nzweite Zeile\n", "", 0,
             "zweite Zeile\n"},
        Name{"LinesAfterNameLeft", "text.txt\nzwei\ndrei\n", "", 0,
             "zwei\ndrei\n"},
        Name{"CrLfLineEnd", "text.txt\r\nzwei\r\n", "", 0, "zwei\r\n"},
        // Longer than any block the name is read in.
        Name{"LongRestOfLine", "text.txt " + rep("x", 10000) + "\nzwei\n", "",
             0, "zwei\n"},
        Name{"LeadingWhiteSpace", " \t\n\r\n\v\f text.txt\nzwei\n", "", 0,
             "zwei\n"},
        Name{"EndOfInputEndsName", "text.txt", "", 0, ""},
        Name{"EndOfInputEndsLine", "text.txt rest", "", 0, ""},
        Name{"Missing", "fehlt.txt\nzwei\n", missing, 1, "zwei\n"},
        // Windows finds a file whatever the case of its name.
        Name{"NameCase", "TEXT.TXT\n", on_windows(missing, ""), windows ? 0 : 1,
             ""},
        Name{"BlankEndsName", "Meine Dateien/x.txt\nzwei\n", missing, 1,
             "zwei\n"},
        // The names of German users as the tools of Windows pipe them:
        // in UTF-8, in the console's code page 850 and in the ANSI code
        // page 1252.  Elsewhere a name is its bytes, and only those in
        // UTF-8 are the files' names.  (This file is in UTF-8.)
        Name{"UmlautUtf8", "Käse.txt\n", "", 0, ""},
        opens_on_windows("UmlautCp850", "K\x84se.txt\n"),
        opens_on_windows("Umlaut1252", "K\xe4se.txt\n"),
        Name{"CapitalUmlautUtf8", "Übung.txt\n", "", 0, ""},
        opens_on_windows("CapitalUmlautCp850", "\x9a"
                                               "bung.txt\n"),
        opens_on_windows("CapitalUmlaut1252", "\xdc"
                                              "bung.txt\n"),
        Name{"SharpSUtf8", "Straße.txt\n", "", 0, ""},
        opens_on_windows("SharpSCp850", "Stra\xe1"
                                        "e.txt\n"),
        opens_on_windows("SharpS1252", "Stra\xdf"
                                       "e.txt\n"),
        // Found in no encoding.
        Name{"Utf8Missing", "Käsekuchen.txt\nzwei\n", missing, 1, "zwei\n"},
        // Windows PowerShell, and Notepad as "UTF-8 mit BOM", write one
        // before UTF-8; bytes that only begin one are part of the name
        // everywhere.
        opens_on_windows("ByteOrderMark", "\xef\xbb\xbftext.txt\n"),
        Name{"PartOfByteOrderMark", "\xef\xbbtext.txt\n", missing, 1, ""},
        // On Windows a name in double quotes, as Explorer's "Als Pfad
        // kopieren" and a file dragged into the console give a path, runs
        // to the closing quote, blanks and all; no name there holds a
        // quote.  What follows is dropped, and a quote never closed leaves
        // the first word.  Elsewhere a quote is a character of a name.
        opens_on_windows("QuotedName", "\"text.txt\"\n"),
        opens_on_windows("QuotedNameWithBlank",
                         "\"Neues Textdokument.txt\"\nzwei\n", "zwei\n"),
        opens_on_windows("QuotedAbsolutePathUtf8",
                         "\"{dir}\\Eigene Dateien\\Käse.txt\"\n"),
        opens_on_windows("QuotedAbsolutePathCp850",
                         "\"{dir}\\Eigene Dateien\\K\x84se.txt\"\n"),
        opens_on_windows("QuotedPathThenWords",
                         "\"Eigene Dateien\\Käse.txt\" und mehr\nzwei\n",
                         "zwei\n"),
        // The quotes are not counted in the limit.
        Name{"QuotedName255", "\"" + name255 + "\"\n", on_windows(toolong, ""),
             windows ? 0 : 1, ""},
        // No file name there holds a quote.
        Name{"QuoteNeverClosed", "\"Neues Textdokument.txt\nzwei\n",
             on_windows(missing, invalid), 1, "zwei\n"},
        // Elsewhere its zero bytes are in the name.
        piped_as_utf16("Utf16Name", u"Käse.txt", invalid),
        // Each has a unit whose low byte is 0x1a, the byte that ends input
        // read as text on Windows.  The high byte of the first, U+201A, is
        // a blank elsewhere.
        piped_as_utf16("Utf16LowQuotationMark", u"‚Zitat‘.txt", missing),
        piped_as_utf16("Utf16Cyrillic", u"Кatze.txt", invalid),
        piped_as_utf16("Utf16CommaBelow", u"Țara.txt", invalid),
        piped_as_utf16("Utf16UnitsSplitAcrossWrites", u"Käse.txt", invalid,
                       true),
        // Standard input is text on Windows, which a byte 0x1a ends, as
        // in every console program there; what follows stays for the next
        // reader.  Elsewhere it is a byte of the name.
        Name{"ControlZEndsInput", "text.txt\x1a.txt\r\nzwei\r\n",
             on_windows(missing, ""), windows ? 0 : 1,
             on_windows("zwei\r\n", ".txt\r\nzwei\r\n")},
        Name{"NoInput", "", none, 1, "", "\n"},
        Name{"OnlyWhiteSpace", "  \n\n\t \r\n", none, 1, "", "\n"},
        // Windows: no name in the quotes, but a line end after them.
        Name{"EmptyQuotes", "\"\"\nzwei\n", on_windows(missing, none), 1,
             "zwei\n"},
        // Without the check the name would be cut to "a".
        Name{"ZeroByteInName", std::string("a\0b c\nzwei\n", 11), invalid, 1,
             "zwei\n"},
        // Windows refuses to open a directory at all.
        Name{"Directory", ".\n",
             on_windows("Fehler beim lesen der Datei: Is a directory\n",
                        "Fehler beim oeffnen der Datei: Permission denied\n"),
             1, ""}),
    by_what);

TEST_F(Spanstat, NameOf255CharactersWorks)
{
	put(name255, "abc\n");
	expect_left(name255 + " rest\nzwei\n",
	            expect(prompt + head + "Wortlaenge 3: 1\n", "", 0),
	            "zwei\n");
}

// Refused, and the whole of its line is dropped with it.
TEST_F(Spanstat, LongerNameIsRefusedNotCut)
{
	put(name255, "abc\n");
	for (const std::string &name : {name255 + "x", std::string(300, '0')})
		expect_left(name + " tail words\nzwei\n",
		            expect(prompt, toolong, 1), "zwei\n");
}

TEST_F(Spanstat, ReadsFifo)
{
	SKIP_ON_WINDOWS("it has no FIFOs");
	ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
	std::thread writer([this] {
		std::ofstream f(dir / "fifo", std::ios::binary);
		for (int i = 0; i < 100000; i++)
			f << "wort ";
	});
	Result r = type("fifo\n");
	writer.join();
	EXPECT_EQ(r, expect(prompt + head + "Wortlaenge 4: 100000\n", "", 0));
}

TEST_F(Spanstat, PromptArrivesBeforeInput)
{
	put("text.txt", "Hallo\n");
	Child c(bin, dir);
	ASSERT_TRUE(c.wait_for(prompt)) << "got \"" << c.out << "\"";
	EXPECT_EQ(c.out, prompt);
	c.send("text.txt\n");
	EXPECT_EQ(c.finish(),
	          expect(prompt + head + "Wortlaenge 5: 1\n", "", 0));
}

} // namespace
