#pragma once

// What the program prints. The two Japanese texts are Shift_JIS bytes and are written unchanged
// whatever the console's code page.
namespace messages {

inline constexpr char usage[] = "Usage: marlsplit [d88file]\n";

// What --help shows after the usage line.
inline constexpr char help[] =
    "Cuts the data files out of the D88 images of the seven-disk set (disks A to G) held in\n"
    "d88file, one image or several laid end to end: MA100, DRIVER, ADPCM, V0000 and the others,\n"
    "written into the current directory (on Windows, a file dropped onto the program is cut\n"
    "into its own folder). Each file is replaced whole or not at all; the input is never\n"
    "written. Images that are not disks of the set are skipped: d88probe tells why.\n"
    "Options: --help, --version.\n";

// What --version shows, with the version.
inline constexpr char version[] = "marlsplit %s\n";

// "The file cannot be opened."
inline constexpr char cannotOpen[] =
    "\x83\x74\x83\x40\x83\x43\x83\x8B\x82\xF0\x83\x49\x81\x5B\x83\x76\x83\x93\x82\xC5\x82\xAB"
    "\x82\xDC\x82\xB9\x82\xF1.\n";

// "Disk %c has been recognised.", with the disk's letter.
inline constexpr char diskRecognised[] =
    "Disk %c \x82\xF0\x94\x46\x8E\xAF\x82\xB5\x82\xDC\x82\xB5\x82\xBD.\n";

// Progress line of each file cut, with its name.
inline constexpr char cutting[] = "cutting ... %s\n";

// A file cut with bytes the image did not give: its name, the sectors, the zero bytes and its
// length.
inline constexpr char notWhole[] = "marlsplit: %s: %s; %d of %d bytes are zeros\n";

// The input could not be read in places, with its name and the reason; said once.
inline constexpr char cannotRead[] = "marlsplit: cannot read %s: %s\n";

// An output file that could not be written, with its name and the reason.
inline constexpr char cannotWrite[] = "marlsplit: cannot write %s: %s\n";
inline constexpr char isTheInput[] = "it is the input file";

}  // namespace messages
