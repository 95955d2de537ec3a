#pragma once

// The lines the cut prints on standard output; the Japanese is Shift_JIS.
namespace cutLines {

// "Disk %c has been recognised.", with the disk's letter.
inline constexpr char diskRecognised[] =
    "Disk %c \x82\xF0\x94\x46\x8E\xAF\x82\xB5\x82\xDC\x82\xB5\x82\xBD.\n";

// Progress line of each file cut, with its name.
inline constexpr char cutting[] = "cutting ... %s\n";

}  // namespace cutLines
