#pragma once

// Messages hold text only. Titles, paths and archive names come from outside
// and may carry terminal sequences (ESC ...) or bytes that are not UTF-8;
// before a message reaches a terminal or a window they are written out as
// visible escapes. No Qt: the command line uses it before any application.

#include <string>
#include <string_view>

// `utf8` with every control character but line feed and tab, the C1
// controls, the bidirectional overrides and every byte that is not UTF-8
// written as "\xHH" (a byte or a code below 0x100) or "\u{HHHH}".
std::string Printable(std::string_view utf8);
