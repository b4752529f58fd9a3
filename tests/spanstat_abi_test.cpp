// Unoptimised, a compiler calls out of line what it need not inline, and a
// function of spanstat built for one instruction set may be called from
// code built for another.  A vector passed or returned by value then
// travels in the registers, or the memory, of one instruction set and is
// looked for in those of the other: an AVX-512 path reads garbage from a
// function built for the baseline, and an i686 path with SSE2 crashes.  The
// paths take their vectors by reference and inline everything else, so no
// function of any build of spanstat that stands in its symbol table may
// take or return a vector by value.  That is checked here in the symbols
// that nm lists, as the demangler spells them: the parameters of every
// function, and the return type where the symbol holds it (of a template).
#include "program.hpp"

#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace
{

// 1 for an opening bracket, -1 for a closing one.
int bracket(char c)
{
	if (std::string_view("(<[{").find(c) != std::string_view::npos)
		return 1;
	if (std::string_view(")>]}").find(c) != std::string_view::npos)
		return -1;
	return 0;
}

// The parts of s split at sep where it stands outside every bracket.
std::vector<std::string_view> parts(std::string_view s, char sep)
{
	std::vector<std::string_view> all;
	int depth = 0;
	std::size_t from = 0;
	for (std::size_t i = 0; i < s.size(); i++) {
		depth += bracket(s[i]);
		if (s[i] == sep && depth == 0) {
			all.push_back(s.substr(from, i - from));
			from = i + 1;
		}
	}
	all.push_back(s.substr(from));
	return all;
}

// A type that ends in a vector, as GNU's demangler writes one
// ("unsigned char __vector(16)") or LLVM's ("unsigned char vector[16]"),
// is a vector by value; a reference or a pointer ends otherwise.
bool vector_value(std::string_view type)
{
	if (type.ends_with(" const"))
		type.remove_suffix(std::string_view(" const").size());
	auto open = type.find_last_of("([");
	if (open == type.npos || type.size() < open + 3 ||
	    type.back() != (type[open] == '(' ? ')' : ']'))
		return false;
	auto count = type.substr(open + 1, type.size() - open - 2);
	auto name = type.substr(0, open);
	return count.find_first_not_of("0123456789") == count.npos &&
	       (name.ends_with("__vector") || name.ends_with(" vector"));
}

// Whether a demangled function holds a vector by value in its parameters
// or in the return type that stands before its name.
bool holds_vector_value(std::string_view f)
{
	if (auto clone = f.find(" [clone "); clone != f.npos)
		f = f.substr(0, clone);
	auto close = f.rfind(')');
	if (close == f.npos)
		return false;
	// Back from the parameters' end to the bracket that opens them.
	int depth = 0;
	std::size_t open = close;
	while (open-- > 0 && (depth -= bracket(f[open])) >= 0)
		;
	if (open == f.npos)
		return false;
	for (std::string_view p :
	     parts(f.substr(open + 1, close - open - 1), ','))
		if (vector_value(p))
			return true;
	auto words = parts(f.substr(0, open), ' ');
	std::string result;
	for (std::size_t i = 0; i + 1 < words.size(); i++)
		result += std::string(words[i]) + " ";
	return !result.empty() &&
	       vector_value(result.substr(0, result.size() - 1));
}

TEST(HoldsVectorValue, TellsVectorsByValueFromReferences)
{
	for (const char *by_value :
	     {"unsigned long __vector(8) std::__exchange<unsigned long "
	      "__vector(8), unsigned long __vector(8)>(unsigned long "
	      "__vector(8)&, unsigned long __vector(8)&&)",
	      "long long __vector(2) std::bit_cast<long long __vector(2), "
	      "signed char __vector(16)>(signed char __vector(16) const&)",
	      "auto main::{lambda(auto:1)#3}::operator()<unsigned char "
	      "__vector(16)>(unsigned char __vector(16)) const",
	      "f(int, unsigned char vector[16])",
	      "g(float __vector(4) const) [clone .constprop.0]"})
		EXPECT_TRUE(holds_vector_value(by_value)) << by_value;
	for (const char *by_reference :
	     {"unsigned long std::size<signed char __vector(16), 4ul>(signed "
	      "char __vector(16) const (&) [4ul])",
	      "std::remove_reference<unsigned long __vector(8)&>::type&& "
	      "std::move<unsigned long __vector(8)&>(unsigned long "
	      "__vector(8)&)",
	      "main::{lambda(unsigned char const*, unsigned long)#26}::"
	      "operator()(unsigned char const*, unsigned long) const::"
	      "{lambda(unsigned long __vector(4) const&)#2}::operator()"
	      "(unsigned long __vector(4) const&) const",
	      "auto main::$_19::operator()<char __vector(16) [4]>(char "
	      "__vector(16) const (&) [4]) const",
	      "main", "__cpu_indicator_init"})
		EXPECT_FALSE(holds_vector_value(by_reference)) << by_reference;
}

class OutOfLineFunctions : public testing::TestWithParam<Build>
{
};

TEST_P(OutOfLineFunctions, TakeAndReturnNoVectorByValue)
{
	std::string command = std::string(nm) + " -C --defined-only '" +
	                      GetParam().path + "' 2>&1";
	std::unique_ptr<FILE, int (*)(FILE *)> list(popen(command.c_str(), "r"),
	                                            pclose);
	ASSERT_TRUE(list) << command;
	std::string line, found;
	std::size_t functions = 0;
	for (int c; (c = std::fgetc(list.get())) != EOF;) {
		if (c != '\n') {
			line += static_cast<char>(c);
			continue;
		}
		// address, type, name; the functions are the text symbols.
		auto type = line.find(' ');
		if (type != line.npos && line.size() > type + 3 &&
		    std::string_view("TtWw").find(line[type + 1]) !=
		        std::string_view::npos) {
			functions++;
			if (holds_vector_value(
			        std::string_view(line).substr(type + 3)))
				found += line.substr(type + 3) + "\n";
		}
		line.clear();
	}
	int status = pclose(list.release());
	ASSERT_EQ(status, 0) << command;
	ASSERT_GT(functions, 0u) << command << " lists no function";
	EXPECT_EQ(found, "");
}

INSTANTIATE_TEST_SUITE_P(Builds, OutOfLineFunctions,
                         testing::ValuesIn(builds()), [](const auto &row) {
	                         std::string name = row.param.name;
	                         for (char &c : name)
		                         if (c == '-')
			                         c = '_';
	                         return name;
                         });

} // namespace
