// End-to-end dialogues with gcdloop: the typed bytes against the exact
// standard output, standard error and exit status.
#include "child.hpp"
#include "texts.hpp"

#include <gtest/gtest.h>

namespace
{

const std::string bin = gcdloop_path;
const std::string intro = intro_line + "\n";
// Part of the dialogue on standard output, not an error: a new prompt follows it, and the exit
// status depends only on whether some number was accepted.
const std::string bad =
    "Ungueltige Eingabe, bitte eine nicht-negative ganze Zahl eingeben.\n";
// Goes to standard output when a 0 comes before any accepted number, and the dialogue then goes
// on. The shorter text below goes to standard error instead and ends the run with status 1.
const std::string zero = "Fehler: Keine Zahl eingegeben. Bitte geben Sie "
                         "mindestens eine Zahl ein.\n";
const std::string none = "Fehler: Keine Zahl eingegeben.\n";

// Takes the expected number as text, so each row states its result by hand and nothing here
// computes a divisor that could share a mistake with the program.
std::string gcd(const char *n)
{
	return std::string("Groesster Gemeinsamer Teiler = ") + n + "\n";
}

// The input is a std::string because a row may hold NUL bytes. Such a row must give its length, as
// "BinaryBytes" does with 10, or the literal would end at its first byte.
struct Dialogue {
	const char *what;
	std::string input;
	std::string out; // what follows the instruction line
	std::string err;
	int status;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Dialogue. A failure then names the row.
void PrintTo(const Dialogue &d, std::ostream *os)
{
	*os << d.what;
}

class Gcdloop : public testing::TestWithParam<Dialogue>
{
};

TEST_P(Gcdloop, Answers)
{
	const auto &d = GetParam();
	// The whole input is handed over at once, so this checks what is written and in which order,
	// but not when. The intro is added here because every row begins with it.
	EXPECT_EQ(run(bin, d.input), expect(intro + d.out, d.err, d.status));
}

// A prompt stands before each number, not before each line. "12 18 0" on one line therefore gives
// three prompts, for 12, 18 and the closing 0, just as three lines do.
INSTANTIATE_TEST_SUITE_P(
    Results, Gcdloop,
    testing::Values(
        Dialogue{"OnePerLine", "12\n18\n0\n", P + P + P + gcd("6"), "", 0},
        Dialogue{"AllOnOneLine", "12 18 0\n", P + P + P + gcd("6"), "", 0},
        Dialogue{"SingleNumber", "7\n0\n", P + P + gcd("7"), "", 0},
        Dialogue{"EqualNumbers", "15\n15\n0\n", P + P + P + gcd("15"), "", 0},
        Dialogue{"Coprime", "8\n1\n0\n", P + P + P + gcd("1"), "", 0},
        Dialogue{"SmallerFirst", "4 10 0\n", P + P + P + gcd("2"), "", 0},
        Dialogue{"LargestNumber", "2147483647\n0\n", P + P + gcd("2147483647"),
                 "", 0},
        Dialogue{"LargestWithOne", "2147483647\n1\n0\n", P + P + P + gcd("1"),
                 "", 0},
        // 2147483646 is 2 * 3 * 7 * 11 * 31 * 151 * 331.
        Dialogue{"LargeComposite", "2147483646 6 0", P + P + P + gcd("6"), "",
                 0},
        Dialogue{"PowersOfTwo", "1073741824 536870912 0\n",
                 P + P + P + gcd("536870912"), "", 0},
        Dialogue{"LeadingZeros", "000000000000000000012 18 0\n",
                 P + P + P + gcd("6"), "", 0},
        Dialogue{"PlusSign", "+8\n0\n", P + P + gcd("8"), "", 0},
        // An empty line only waits on: no message, no prompt.
        Dialogue{"EmptyLines", "\n\n12\n\n\n18\n\n0\n", P + P + P + gcd("6"),
                 "", 0},
        Dialogue{"CrLfLineEnds", "12\r\n18\r\n0\r\n", P + P + P + gcd("6"), "",
                 0},
        Dialogue{"OtherWhiteSpace", "\t12\v18\f 0", P + P + P + gcd("6"), "",
                 0}),
    by_what);

// A refusal drops the rest of its line, but numbers accepted earlier stay. In "12abc 18", 12 is
// taken and prompts again, "abc" is refused and 18 goes with it, so the 0 on the next line yields
// 12.
INSTANTIATE_TEST_SUITE_P(
    Refusals, Gcdloop,
    testing::Values(
        Dialogue{"ZeroFirst", "0\n5\n0\n", P + zero + P + P + gcd("5"), "", 0},
        // The premature 0 keeps the rest of its line.
        Dialogue{"ZerosBeforeNumber", "0 0 9 0\n",
                 P + zero + P + zero + P + P + gcd("9"), "", 0},
        Dialogue{"MinusZeroIsZero", "-0 4 -0\n", P + zero + P + P + gcd("4"),
                 "", 0},
        Dialogue{"Negative", "-4\n6\n0\n", P + bad + P + P + gcd("6"), "", 0},
        Dialogue{"NegativeDropsLine", "-4 6\n9\n0\n",
                 P + bad + P + P + gcd("9"), "", 0},
        Dialogue{"Letters", "abc\n5\n0\n", P + bad + P + P + gcd("5"), "", 0},
        Dialogue{"LettersAfterNumber", "12abc 18\n0\n",
                 P + P + bad + P + gcd("12"), "", 0},
        Dialogue{"DecimalPoint", "3.5\n0\n", P + P + bad + P + gcd("3"), "", 0},
        Dialogue{"SignWithoutDigits", "+\n-\n4 0\n",
                 P + bad + P + bad + P + P + gcd("4"), "", 0},
        Dialogue{"SignThenBlank", "- 5\n3 0\n", P + bad + P + P + gcd("3"), "",
                 0},
        Dialogue{"DoubleSign", "--5\n+-5\n5 0\n",
                 P + bad + P + bad + P + P + gcd("5"), "", 0},
        Dialogue{"BinaryBytes", std::string("\0\x80\xff 7\n7 0\n", 10),
                 P + bad + P + P + gcd("7"), "", 0},
        // Clamped to 2147483647 this would give 1, not 2.
        Dialogue{"JustAboveRange", "2147483648\n2\n0\n",
                 P + bad + P + P + gcd("2"), "", 0},
        Dialogue{"AboveRangeDropsLine", "2147483648 2\n4\n0\n",
                 P + bad + P + P + gcd("4"), "", 0},
        Dialogue{"ManyDigits", "99999999999999999999999999\n6 0\n",
                 P + bad + P + P + gcd("6"), "", 0},
        Dialogue{"Smallest", "-2147483648\n6 0\n", P + bad + P + P + gcd("6"),
                 "", 0},
        Dialogue{"BelowRange", "-2147483649\n6 0\n", P + bad + P + P + gcd("6"),
                 "", 0}),
    by_what);

// The open prompt gets its line end, then the input counts as closed by 0.
INSTANTIATE_TEST_SUITE_P(
    EndOfInput, Gcdloop,
    testing::Values(
        Dialogue{"Nothing", "", P + "\n", none, 1},
        Dialogue{"OnlyWhiteSpace", " \n\t\r\n", P + "\n", none, 1},
        Dialogue{"AfterNumbers", "12 18", P + P + P + "\n" + gcd("6"), "", 0},
        Dialogue{"AfterLastLine", "12\n18\n", P + P + P + "\n" + gcd("6"), "",
                 0},
        Dialogue{"AfterPrematureZero", "0\n", P + zero + P + "\n", none, 1},
        Dialogue{"WhileDropping", "abc", P + bad + P + "\n", none, 1},
        Dialogue{"WhileDroppingAfterNumber", "5 x y",
                 P + P + bad + P + "\n" + gcd("5"), "", 0},
        Dialogue{"AfterSign", "5 -", P + P + bad + P + "\n" + gcd("5"), "", 0}),
    by_what);

// Sends each piece only after the prompt before it has been seen, so a prompt held back in a
// buffer makes the wait fail. Rows that get their input in one go could not show that.
TEST(GcdloopDialogue, EachPromptArrivesBeforeTheProgramWaits)
{
	Child c(bin);
	// Output is compared as it arrives, so lines() has to add the CR that Windows puts before each
	// LF.
	ASSERT_TRUE(c.wait_for(lines(intro + P))) << "got \"" << c.out << "\"";
	c.send("12\n");
	ASSERT_TRUE(c.wait_for(lines(intro + P + P)))
	    << "got \"" << c.out << "\"";
	// The 5 must vanish with its line. Were it accepted, one more prompt would follow and the
	// final result would be 1 instead of 6.
	c.send("abc 5\n");
	ASSERT_TRUE(c.wait_for(lines(intro + P + P + bad + P)))
	    << "got \"" << c.out << "\"";
	c.send("18\n0\n");
	EXPECT_EQ(c.finish(),
	          expect(intro + P + P + bad + P + P + gcd("6"), "", 0));
}

} // namespace
