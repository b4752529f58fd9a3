// The programs' own texts, as the tests expect them byte for byte.
#pragma once

#include <string>
#include <string_view>

inline const std::string prompt =
    "Bitte gib den Dateinamen ein (z.B. text.txt oder Pfad): ";
inline const std::string head = "\nHaeufigkeitsverteilung der Wortlaengen:\n";
inline const std::string intro_line =
    "Gib nicht-negative ganze Zahlen ein (Ende=0)";
inline const std::string P = "Zahl: ";

// s written n times.
inline std::string rep(std::string_view s, std::size_t n)
{
	std::string r;
	for (std::size_t i = 0; i < n; i++)
		r += s;
	return r;
}
